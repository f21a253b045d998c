#include "screen/markup.h"

#include <algorithm>
#include <utility>

#include "lowlevel/letter_case.h"
#include "screen/markup_text.h"

namespace telvo {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr int kLastRow = kWorkAreaRows;
constexpr int kLastColumn = kScreenColumns;
constexpr Attribute kWhiteOnBlack = 0x0F;

void ApplyCase(std::string& text, LetterCase case_mode) {
  if (case_mode == LetterCase::kUpper) {
    text = UpperCase(std::move(text));
  } else if (case_mode == LetterCase::kLower) {
    text = LowerCase(std::move(text));
  }
}

// Rows and columns out of range are pulled onto the work area, never refused;
// a text that fits the line is then centred on it when asked.
void PlaceCursor(Display& display, std::size_t plain_width, bool centre) {
  display.CurRow =
      static_cast<std::int16_t>(std::clamp<int>(display.CurRow, 1, kLastRow));
  display.CurCol = static_cast<std::int16_t>(
      std::clamp<int>(display.CurCol, 1, kLastColumn));
  if (centre && plain_width <= static_cast<std::size_t>(kLastColumn)) {
    const int spare = kLastColumn - static_cast<int>(plain_width);
    display.CurCol = static_cast<std::int16_t>(spare > 1 ? spare / 2 : 1);
  }
}

// An ANSI caller gets the text at the cursor (coloured while colour is on),
// closed by a reset; any other caller the plain text alone, unpositioned.
std::string Framed(const Display& display, const MarkedUpText& marked) {
  const CallerInfo& caller = display.caller;
  if (caller.HasAnsi != -1) return marked.plain;
  const std::string& shown =
      caller.ColorOn == -1 ? marked.styled : marked.plain;
  std::string out;
  out.reserve(shown.size() + 16);
  out += "\x1b[";
  out += std::to_string(display.CurRow);
  out += ';';
  out += std::to_string(display.CurCol);
  out += 'f';
  out += shown;
  out += kReset;
  return out;
}

// The sysop sees what the caller gets, bell included, at the same place.
void WriteBothScreens(Display& display, std::string out, bool beep) {
  if (display.caller.IsRemote()) {
    if (beep) out += '\a';
    display.SendToCaller(out);
  }
  if (display.LocalDisplayOn()) {
    display.console.MoveCursor(display.CurRow, display.CurCol);
    display.console.Write(out);
  }
}

void MovePast(Display& display, std::size_t plain_width) {
  const std::size_t advanced = display.CurCol + plain_width;
  display.CurCol =
      static_cast<std::int16_t>(std::min<std::size_t>(advanced, kLastColumn));
}

}  // namespace

void PrintMarkup(Display& display, std::string& text,
                 const MarkupOptions& options) {
  if (options.row != 0) display.CurRow = options.row;
  if (options.col != 0) display.CurCol = options.col;
  ApplyCase(text, options.case_mode);
  const MarkedUpText marked = RenderMarkup(text,
                                           {.fg = options.fg,
                                            .bg = options.bg,
                                            .blink = options.blink,
                                            .color_on = display.caller.ColorOn},
                                           options.literal);
  PlaceCursor(display, marked.plain.size(), options.centre);
  WriteBothScreens(display, Framed(display, marked), options.beep);
  MovePast(display, marked.plain.size());
  if (options.newline) NewLines(display, 1);
  display.console.SetAttribute(kWhiteOnBlack);
}

void PrintMarkup(Display& display, std::string_view text,
                 const MarkupOptions& options) {
  std::string copy(text);
  PrintMarkup(display, copy, options);
}

void NewLines(Display& display, std::int16_t count) {
  if (count < 1) return;
  for (std::int16_t i = 0; i < count; ++i) {
    display.SendToCaller(kCrLf);
    if (display.LocalDisplayOn()) display.console.Write(kCrLf);
    if (display.CurRow + 1 > kLastRow) {
      // The caller's screen scrolls one line more at the bottom of the work
      // area, except when the last input was a bare CR.
      if (display.InputText != "\r") display.SendToCaller(kCrLf);
      display.CurRow = kLastRow;
    } else {
      ++display.CurRow;
    }
  }
  display.CurCol = 1;
}

}  // namespace telvo
