#pragma once
// The colour-markup printer: the one way text reaches the caller and the local
// screen. A text carries coloured spans, each opened and closed by the same
// code character ("@", "^", "|", "{", "}", "~" or "`"); the opening one may
// carry "*" (the dark colour) and "%" (blinking). An ANSI caller gets a cursor
// position and the coloured text; any other caller gets the bare text with the
// markup removed.

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/display.h"

namespace telvo {

// How the letters of a text are changed before it is printed. The values are
// the numbers the printer has always taken; any other number keeps the text.
enum class LetterCase : std::int16_t { kKeep = 0, kUpper = 1, kLower = -1 };

struct MarkupOptions {
  std::int16_t fg = 0;   // base foreground 0..15; anything else is white
  std::int16_t bg = 0;   // base background 1..7; anything else is black
  bool blink = false;    // the base-coloured parts blink
  bool beep = false;     // a bell follows the text (remote calls)
  std::int16_t row = 0;  // nonzero: CurRow is set to it first
  std::int16_t col = 0;  // nonzero: CurCol is set to it first
  bool newline = false;  // one line advance after the text
  bool centre = false;   // centred on the 80-column line (overrides col)
  LetterCase case_mode = LetterCase::kKeep;
  // Shows the code characters as they are, for text that is not the door's own
  // (what the caller types, names from drop files). Prefixed openings still
  // leave the plain text.
  bool literal = false;
};

// Prints `text` at (CurRow, CurCol) and moves CurCol past it. With a case_mode
// that changes the letters the converted text is stored back into `text`.
void PrintMarkup(Display& display, std::string& text,
                 const MarkupOptions& options);
// For texts that are not the caller's to change (literals, mostly).
void PrintMarkup(Display& display, std::string_view text,
                 const MarkupOptions& options);

// Advances the output by `count` lines and leaves CurCol at 1; a count below 1
// changes nothing at all. Past row 23 the screens scroll and CurRow stays 23.
void NewLines(Display& display, std::int16_t count);

}  // namespace telvo
