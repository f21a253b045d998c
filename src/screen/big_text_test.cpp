/*
 * Tests DrawBigText on a grid console that records each cell written and fails on any Write or on
 * any PutGlyphs that is empty or reaches past the 80 x 25 screen. PixelAt works out from the font,
 * cell by cell, which cells should be set, independently of DrawBigText's run building and
 * clipping. ExpectDrawn then holds every cell to that: set pixels in the fill byte and attribute,
 * all others still the background. The cases cover the banner's extent, the choice of fill byte,
 * empty text, characters without glyphs and placements partly or wholly off the screen.
 */
#include "screen/big_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screen/big_font.h"

namespace telvo {
namespace {

// A background character and attribute no test draws with, so any cell written stands out.
constexpr std::uint8_t kBackground = '~';
constexpr Attribute kBackgroundAttr = 0x11;
constexpr std::uint8_t kFullBlock = 219;

// Just enough of a console to see where the big letters land: a grid of
// cells, and a failure for anything but an on-screen PutGlyphs.
class GridConsole : public Console {
 public:
  GridConsole() {
    for (auto& row : cells_) row.fill(Cell{kBackground, kBackgroundAttr});
  }

  // Counts every call, so EmptyTextDrawsNothing can tell that no call was made at all.
  void PutGlyphs(int row, int col, std::string_view bytes,
                 Attribute attr) override {
    ++put_calls;
    const int last = col + static_cast<int>(bytes.size()) - 1;
    // An empty write also fails, so DrawBigText must never send a run of zero columns.
    if (row < 1 || row > kScreenRows || col < 1 || last > kScreenColumns ||
        bytes.empty()) {
      ADD_FAILURE() << "PutGlyphs off the screen: row " << row << " columns "
                    << col << ".." << last;
      return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      cells_[row - 1][col - 1 + i] =
          Cell{static_cast<std::uint8_t>(bytes[i]), attr};
    }
  }
  // Big letters go out only through PutGlyphs, so the fill byte is never taken as a control
  // sequence.
  void Write(std::string_view) override {
    ADD_FAILURE() << "big letters are glyphs only";
  }
  void MoveCursor(int, int) override {}
  void SetAttribute(Attribute) override {}
  void ShowCursor(bool) override {}
  void Bell() override {}
  int CursorRow() const override { return 1; }
  int CursorColumn() const override { return 1; }
  Cell CellAt(int row, int col) const override {
    return cells_[row - 1][col - 1];
  }
  void SetVisible(bool) override {}
  std::string ReadKey() override { return ""; }
  int KeyFd() const override { return -1; }
  int KeyDeadlineMillis() const override { return -1; }
  int TerminalFd() const override { return -1; }
  void Suspend() override {}
  void Resume() override {}

  bool Untouched(int row, int col) const {
    Cell cell = CellAt(row, col);
    return cell.ch == kBackground && cell.attr == kBackgroundAttr;
  }

  int put_calls = 0;

 private:
  // Zero-based, while PutGlyphs and CellAt take 1-based rows and columns.
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_;
};

// Whether the pixel behind a screen cell is set, computed cell by cell from
// the font: the plain reading of "character i, pixel p lands at col + 8i + p".
bool PixelAt(std::string_view text, int row, int col, int screen_row,
             int screen_col) {
  // The offset is counted from col, so negative positions need no special case: a cell left of col
  // gives a negative offset and no pixel.
  const int font_row = screen_row - row;
  const int offset = screen_col - col;
  if (font_row < 0 || font_row >= kBigGlyphSize || offset < 0) return false;
  const std::size_t index = offset / kBigGlyphSize;
  if (index >= text.size()) return false;
  const std::uint8_t bits =
      BigFontGlyph(static_cast<std::uint8_t>(text[index]))[font_row];
  // For offset 13, index 1 and bit 0x80 >> 5, the sixth pixel of the second character.
  return bits & (0x80 >> (offset % kBigGlyphSize));
}

// Every cell is either a set pixel in the fill or untouched; returns how many
// were filled.
int ExpectDrawn(const GridConsole& console, std::string_view text, int row,
                int col, std::uint8_t fill, Attribute attr) {
  // Walks the whole screen, so a stray write anywhere fails, not just inside the text's box.
  int filled = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      Cell cell = console.CellAt(r, c);
      if (PixelAt(text, row, col, r, c)) {
        EXPECT_TRUE(cell.ch == fill && cell.attr == attr)
            << "row " << r << " col " << c;
        ++filled;
      } else {
        EXPECT_TRUE(console.Untouched(r, c)) << "row " << r << " col " << c;
      }
    }
  }
  return filled;
}

TEST(BigText, ErrorBannerFillsItsBlocksAndNothingElse) {
  GridConsole console;
  // Six characters from column 20 take 48 columns, 20 to 67, and 8 rows, 8 to 15.
  DrawBigText(console, "ERROR!", "", 8, 20, 0x4F);

  EXPECT_GT(ExpectDrawn(console, "ERROR!", 8, 20, kFullBlock, 0x4F), 0);
  // Six blocks of 8 x 8: rows 8 to 15, columns 20 to 67.
  int top = kScreenRows, bottom = 1, left = kScreenColumns, right = 1;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      if (console.Untouched(r, c)) continue;
      top = std::min(top, r), bottom = std::max(bottom, r);
      left = std::min(left, c), right = std::max(right, c);
    }
  }
  EXPECT_EQ(top, 8);
  EXPECT_EQ(left, 20);
  // Bounds from above only: a glyph may leave its bottom rows and its clear right column unset.
  EXPECT_LE(bottom, 15);
  EXPECT_LE(right, 67);
  // The "!" is drawn in the sixth block.
  EXPECT_GE(right, 20 + 5 * 8);
}

TEST(BigText, FillIsTheFirstByteOfFillWrittenAsAGlyph) {
  struct Case {
    std::string fill;
    std::uint8_t byte;
  } cases[] = {
      {"", kFullBlock},
      {"*ignored", '*'},
      {"\x1a", 26},  // an arrow on the screen, never a control
      {"\x1b[2J", 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fill byte " + std::to_string(c.byte));
    GridConsole console;
    // Every byte of fill after the first is ignored, and 26 and 27 go out as glyphs.
    DrawBigText(console, "Hi", c.fill, 2, 3, 0x0E);
    EXPECT_GT(ExpectDrawn(console, "Hi", 2, 3, c.byte, 0x0E), 0);
  }
}

TEST(BigText, EmptyTextDrawsNothing) {
  GridConsole console;
  DrawBigText(console, "", "#", 1, 1, 0x07);
  EXPECT_EQ(console.put_calls, 0);
}

// Codes 1, 127 and 200 have blank glyphs, just like the space, so both texts must leave the same
// cells drawn.
TEST(BigText, CharactersWithoutAGlyphStillTakeTheirColumns) {
  GridConsole with_controls, with_blanks;
  DrawBigText(with_controls, std::string("E\x01\x7f\xc8", 4) + "E", "", 5, 1,
              0x07);
  DrawBigText(with_blanks, "E   E", "", 5, 1, 0x07);
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      EXPECT_EQ(with_controls.CellAt(r, c).ch, with_blanks.CellAt(r, c).ch)
          << "row " << r << " col " << c;
    }
  }
  EXPECT_FALSE(with_controls.Untouched(5, 33));  // the second E's corner
}

// {1, 81} starts past the screen and draws nothing; {26, 1} lies below it; {-3, -5} keeps only
// font rows 4 to 7, on screen rows 1 to 4; {5, -400} leaves every column below 1.
TEST(BigText, ClippedToTheScreen) {
  struct Case {
    int row, col;
  } cases[] = {{22, 70}, {-3, -5}, {20, 79}, {1, 80},
               {26, 1},  {1, 81},  {5, -400}};
  const std::string text = "WMW#@M";
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " col " +
                 std::to_string(c.col));
    GridConsole console;
    DrawBigText(console, text, "", c.row, c.col, 0x70);
    ExpectDrawn(console, text, c.row, c.col, kFullBlock, 0x70);
  }
}

}  // namespace
}  // namespace telvo
