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

struct MarkupOptions {
  std::int16_t fg = 0;        // base foreground 0..15; anything else is white
  std::int16_t bg = 0;        // base background 1..7; anything else is black
  std::int16_t blink = 0;     // nonzero: the base-coloured parts blink
  std::int16_t beep = 0;      // nonzero: a bell follows the text (remote calls)
  std::int16_t row = 0;       // nonzero: CurRow is set to it first
  std::int16_t col = 0;       // nonzero: CurCol is set to it first
  std::int16_t newline = 0;   // nonzero: one line advance after the text
  std::int16_t centre = 0;    // exactly 1: centred on the 80-column line
  std::int16_t caseMode = 0;  // 1 upper case, -1 lower case, else unchanged
};

// Prints `text` at (CurRow, CurCol) and moves CurCol past it. With caseMode 1
// or -1 the converted text is stored back into `text`.
void PrintMarkup(Display& display, std::string& text,
                 const MarkupOptions& options);
// For texts that are not the caller's to change (literals, mostly).
void PrintMarkup(Display& display, std::string_view text,
                 const MarkupOptions& options);

// The ANSI colour sequence for a colour pair, in two halves: fgSeq is ESC and
// the six characters "[a;3f;", bgSeq the three characters "4bm". With colorOn 0
// the pair is always white on black.
void AnsiColour(std::int16_t fg, std::int16_t bg, std::int16_t colorOn,
                std::string& fgSeq, std::string& bgSeq);

// Advances the output by `count` lines and leaves CurCol at 1; a count below 1
// changes nothing at all. Past row 23 the screens scroll and CurRow stays 23.
void NewLines(Display& display, std::int16_t count);

}  // namespace telvo
