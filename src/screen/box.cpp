/*
 * Draws a framed box on both screens by sending each border, fill, title and shadow piece through
 * PrintMarkup, working from the top row down. StyleChars supplies the frame characters for a
 * style, and Repeat builds the horizontal runs. ShadowPiece reprints cells already on the local
 * console in a darker colour. Pieces given row and column 0 continue at the display cursor, which
 * PrintMarkup advances past each text, so the order of calls within a row matters.
 */
#include "screen/box.h"

#include <algorithm>
#include <string>

#include "lowlevel/colour_attribute.h"
#include "screen/markup.h"

namespace telvo {
namespace {

struct FrameChars {
  char top_left, top_right, bottom_left, bottom_right;
  char vertical, horizontal;
  char title_left, title_right;  // the tees that join the border from the side
};

constexpr char C(int code) { return static_cast<char>(code); }

// Each initializer lists its characters in FrameChars field order. Any style outside the four
// drawn ones, kBlank included, gets blanks throughout.
FrameChars StyleChars(FrameStyle style) {
  switch (style) {
    case FrameStyle::kSingle:
      return {C(218), C(191), C(192), C(217), C(179), C(196), C(180), C(195)};
    case FrameStyle::kDouble:
      return {C(201), C(187), C(200), C(188), C(186), C(205), C(181), C(198)};
    case FrameStyle::kDoubleVertical:
      return {C(214), C(183), C(211), C(189), C(186), C(196), C(180), C(195)};
    case FrameStyle::kDoubleHorizontal:
      return {C(213), C(184), C(212), C(190), C(179), C(205), C(181), C(198)};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  }
}

std::string Repeat(char ch, int count) {
  // A negative count gives an empty run rather than a length error.
  return std::string(std::max(count, 0), ch);
}

// Row and col 0 leave the cursor where the previous piece ended, because PrintMarkup moves it only
// for nonzero values.
void Piece(Display& display, std::string_view text, std::int16_t fg,
           std::int16_t bg, std::int16_t row = 0, std::int16_t col = 0) {
  PrintMarkup(display, text,
              MarkupOptions{.fg = fg, .bg = bg, .row = row, .col = col});
}

// Re-prints the cells (row, first_col .. last_col) as the local screen shows
// them, darker; the caller gets the same characters, on the assumption that
// their screen matches the sysop's. Cells off the screen are skipped.
void ShadowPiece(Display& display, int row, int first_col, int last_col) {
  if (row < 1 || row > kScreenRows) return;
  std::string text;
  int start = 0;
  Attribute last_attr = 0;
  for (int col = std::max(first_col, 1);
       col <= std::min(last_col, kScreenColumns); ++col) {
    const Cell cell = display.console.CellAt(row, col);
    if (text.empty()) start = col;
    text += static_cast<char>(cell.ch);
    last_attr = cell.attr;
  }
  if (text.empty()) return;
  // The shade is taken from the last cell read and colours the whole piece. Yellow 14 gives 14 - 8
  // = 6, while light grey 7 gives -1 and falls back to 8.
  std::int16_t shade = static_cast<std::int16_t>((last_attr & 0x0f) - 8);
  if (shade < 1) shade = 8;
  Piece(display, text, shade, 0, static_cast<std::int16_t>(row),
        static_cast<std::int16_t>(start));
}

}  // namespace

void BoxIt(Display& display, const BoxSpec& box) {
  const FrameChars frame = StyleChars(box.style);
  const int inside = box.right - box.left - 1;
  const bool filled = box.fill_fg != 0 || box.fill_bg != 0;
  // The four spare cells hold the two tees and keep each run at zero or more. With inside 10 and a
  // six-letter title, the gap is 8, spare is 2 and run is 0.
  const bool titled =
      !box.title.empty() && static_cast<int>(box.title.size()) <= inside - 4;

  if (titled) {
    const std::string gap = " " + box.title + " ";
    const int spare = inside - static_cast<int>(gap.size());
    // For inside 29 and " Telvo Menu ", spare is 17 and run is 7, so the right-hand run gets 8.
    const int run = spare / 2 - 1;
    Piece(display,
          frame.top_left + Repeat(frame.horizontal, run) + frame.title_left,
          box.frame_fg, box.frame_bg, box.top, box.left);
    // CurCol already points just past the left tee, so the title follows it directly.
    Piece(display, gap, box.title_fg, box.title_bg, box.top, display.CurCol);
    // An odd remainder goes to the right-hand run.
    Piece(display,
          frame.title_right + Repeat(frame.horizontal, run + spare % 2) +
              frame.top_right,
          box.frame_fg, box.frame_bg);
  } else {
    Piece(display,
          frame.top_left + Repeat(frame.horizontal, inside) + frame.top_right,
          box.frame_fg, box.frame_bg, box.top, box.left);
  }

  const std::string vertical(1, frame.vertical);
  const std::string fill = Repeat(static_cast<char>(box.fill_char), inside);
  for (int row = box.top + 1; row <= box.bottom - 1; ++row) {
    const auto r = static_cast<std::int16_t>(row);
    Piece(display, vertical, box.frame_fg, box.frame_bg, r, box.left);
    // Without fill colours the inside is never printed and keeps whatever the screen held.
    if (filled) Piece(display, fill, box.fill_fg, box.fill_bg);
    Piece(display, vertical, box.frame_fg, box.frame_bg, r, box.right);
    // Each middle row shadows the two columns right of the frame; the top border's row casts none.
    if (box.shadow) ShadowPiece(display, row, box.right + 1, box.right + 2);
  }

  Piece(
      display,
      frame.bottom_left + Repeat(frame.horizontal, inside) + frame.bottom_right,
      box.frame_fg, box.frame_bg, box.bottom, box.left);
  if (box.shadow) {
    ShadowPiece(display, box.bottom, box.right + 1, box.right + 2);
    // The lower shadow starts two columns in from the left edge and reaches under the right-hand
    // shadow columns.
    ShadowPiece(display, box.bottom + 1, box.left + 2, box.right + 2);
  }

  // PrintMarkup leaves the console in white on black; a filled box switches it to the fill colours
  // afterwards.
  if (filled)
    display.console.SetAttribute(ColourAttribute(box.fill_fg, box.fill_bg));
}

}  // namespace telvo
