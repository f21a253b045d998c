#include "framework/pauses.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/run_time_error.h"
#include "framework/get_input.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"

namespace telvo {
namespace {

constexpr std::int16_t kPromptRow = kWorkAreaRows;

struct PromptTexts {
  std::string_view ansi;  // centred on row 23, with colour markup
  std::string_view plain;
  std::size_t indent;  // blanks in front of the plain text: its centring
  // Whether a caller without ANSI gets a line advance before the text when
  // the cursor is above row 23.
  bool advance_first;
};

constexpr PromptTexts kPauseTexts{" Press <%}ENTER}> to Continue ",
                                  "Press <ENTER> to Continue", 27, true};
constexpr PromptTexts kMoreTexts{
    " Press <%}ENTER}> to Continue or <%}E}> to Exit ",
    "Press <ENTER> to Continue or <E> to Exit", 20, false};

void Prompt(Door& door, const PromptTexts& texts) {
  UnderTrap(ErrorTrap::kFramework, [&] {
    Display& display = door.display;
    const bool ansi = door.caller.HasAnsi == -1;

    // Row 23 must be free for the prompt: scroll when the output already
    // reached it, otherwise wipe whatever an earlier prompt left there.
    if (display.CurRow == kPromptRow) {
      NewLines(display, 1);
    } else {
      ClrEol(display, kPromptRow, 1, 0);
    }

    const std::int16_t row = display.CurRow;
    const std::int16_t col = display.CurCol;
    if (ansi) {
      PrintMarkup(display, texts.ansi,
                  {.fg = 12, .row = kPromptRow, .col = 1, .centre = true});
    } else {
      if (texts.advance_first && display.CurRow < kPromptRow)
        NewLines(display, 1);
      std::string text(texts.indent, ' ');
      text += texts.plain;
      PrintMarkup(display, text, {.fg = 15, .newline = true});
    }

    // The key that answers the prompt must not move the output on a line.
    door.SuppressNewline = 1;
    GetInput(door, 1, 0, 10, 0);

    if (ansi) {
      // An ANSI caller's prompt vanishes again, leaving the screen as it was.
      ClrEol(display, kPromptRow, 1, 0);
      display.CurRow = row;
      display.CurCol = col;
    }
  });
}

}  // namespace

void PauseForEnter(Door& door) { Prompt(door, kPauseTexts); }

void MorePrompt(Door& door) { Prompt(door, kMoreTexts); }

}  // namespace telvo
