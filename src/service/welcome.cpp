/*
 * Draws the two screens shown before the first menu; each clears the screen first and ends with a
 * pause for Enter. ShowWelcome picks the ANSI or plain welcome file by the caller's HasAnsi flag.
 * It then prints centred credits, and a line naming the board only when the board name is not
 * blank. ShowHighlightBarNotice draws a framed box and puts a blinking heading over its top
 * border. It then writes the notice lines one row apart inside the box.
 */
#include "service/welcome.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/text_file.h"
#include "framework/pauses.h"
#include "framework/show_text_file.h"
#include "screen/box.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"

namespace telvo {

void ShowWelcome(Door& door) {
  Display& display = door.display;
  std::int16_t background = 0;
  ClearScreen(display, background);

  // Any nonzero HasAnsi counts as ANSI.
  std::string screen =
      door.caller.HasAnsi != 0 ? "TELVOWLC.ANS" : "TELVOWLC.ASC";
  ShowTextFile(door, screen, {});

  PrintMarkup(display, std::string_view("Online Faxing Provided By:"),
              {.fg = 10, .row = 12, .newline = true, .centre = true});
  NewLines(display, 1);
  PrintMarkup(display, std::string_view("^Telvo^ Fax Services"),
              {.fg = 15, .newline = true, .centre = true});
  // Trimming first means a name of only blanks skips both board lines.
  const std::string bbs = Trim(door.BbsName);
  if (!bbs.empty()) {
    PrintMarkup(display, std::string_view("for the callers of"),
                {.fg = 11, .newline = true, .centre = true});
    // The board's name is the sysop's text, shown as written even where it
    // happens to contain a markup character.
    PrintMarkup(display, bbs,
                {.fg = 14, .newline = true, .centre = true, .literal = true});
  }
  PauseForEnter(door);
}

void ShowHighlightBarNotice(Door& door) {
  Display& display = door.display;
  std::int16_t background = 0;
  ClearScreen(display, background);
  // The title is 16 blanks, the length of "IMPORTANT NOTICE", so the gap in the border fits the
  // heading exactly.
  BoxIt(display, {.top = 5,
                  .left = 3,
                  .bottom = 10,
                  .right = 73,
                  .style = FrameStyle::kDoubleHorizontal,
                  .frame_fg = 14,
                  .frame_bg = 1,
                  .fill_fg = 11,
                  .fill_bg = 1,
                  .fill_char = 32,
                  .shadow = false,
                  .title = std::string(16, ' '),
                  .title_fg = 12,
                  .title_bg = 1});
  // The heading lands in the blank gap that the title left in the top border.
  PrintMarkup(
      display, std::string_view("IMPORTANT NOTICE"),
      {.fg = 12, .bg = 1, .blink = true, .beep = true, .row = 5, .col = 30});
  static constexpr std::string_view kLines[] = {
      "To use the highlight bar on the menu, your terminal program should",
      "be able to return keyboard scan codes consistant with the ones used",
      "in DOORWAY Mode of QModem or Telix Communications Programs. Otherwise",
      "just press the corresponding Number or Letter.",
  };
  // Row 6 is just below the top border at row 5. The post-increment places the four lines on rows
  // 6 to 9, which leaves row 10 for the bottom border.
  std::int16_t row = 6;
  for (std::string_view line : kLines) {
    PrintMarkup(display, line,
                {.fg = 11, .bg = 1, .row = row++, .col = 4, .newline = true});
  }
  PauseForEnter(door);
}

}  // namespace telvo
