#include "screen/clear_screen.h"

#include <string>

#include "lowlevel/colour_attribute.h"
#include "screen/ansi_colour.h"
#include "screen/markup.h"
#include "screen/status_line.h"

namespace telvo {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kFormFeed = '\x0c';

std::string WhiteOn(const Display& display, std::int16_t bg) {
  std::string fg_seq, bg_seq;
  AnsiColour(15, bg, display.caller.ColorOn, fg_seq, bg_seq);
  return fg_seq + bg_seq;
}

// Colours 8 and up on a background are the blinking or bright variants of
// 0 to 7; a background has only the eight.
std::int16_t FoldBackground(std::int16_t bg) {
  if (bg < 0 || bg >= 32) return 0;
  return static_cast<std::int16_t>(bg % 8);
}

}  // namespace

void ClearScreen(Display& display, std::int16_t& bg) {
  display.CurRow = 1;
  display.CurCol = 1;
  bg = FoldBackground(bg);
  const std::string clear = WhiteOn(display, bg) + kEsc + "[2J";

  if (display.caller.IsRemote()) {
    // A terminal without ANSI still knows the form feed.
    display.SendToCaller(display.caller.HasAnsi == -1
                             ? std::string_view(clear)
                             : std::string_view(&kFormFeed, 1));
  }
  if (display.LocalDisplayOn()) {
    Console& console = display.console;
    console.MoveCursor(1, 1);
    console.Write(clear + std::string(kCrLf));
    BlankStatusRows(console);
    console.SetAttribute(ColourAttribute(7, 0));
    console.MoveCursor(1, 1);
    std::int16_t mode = kStatusRepaint;
    ShowStatusLine(display, mode);
  }
}

void ClrEol(Display& display, std::int16_t row, std::int16_t col,
            std::int16_t bg) {
  if (row < 1 || row > kWorkAreaRows || col < 1 || col > kScreenColumns - 1)
    return;
  display.CurRow = row;
  display.CurCol = col;
  const std::string erase = WhiteOn(display, bg) + kEsc + "[0K";

  if (display.LocalDisplayOn()) {
    Console& console = display.console;
    console.MoveCursor(row, col);
    // The line end takes the local cursor to the next line; on the work area's
    // last row a line feed would scroll it away from what the caller sees, so
    // there the cursor only returns to the start of the line.
    console.Write(
        erase + (row < kWorkAreaRows ? std::string(kCrLf) : std::string("\r")));
  }
  if (display.caller.IsRemote()) {
    // The empty print only places the caller's cursor. The erase goes out even
    // to a caller without ANSI, as it always has.
    PrintMarkup(display, std::string_view{},
                MarkupOptions{.row = display.CurRow, .col = display.CurCol});
    display.SendToCaller(erase);
  }
}

}  // namespace telvo
