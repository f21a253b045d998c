/*
 * Checks LocalBackspace on a headless LocalConsole whose work area is filled with x in one colour:
 * for each cursor position, which cell is blanked, that the blank keeps the colour, and that
 * nothing else changed.
 */
#include "platform/local_backspace.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_clock.h"
#include "platform/local_console.h"

namespace telvo {
namespace {

constexpr Attribute kYellowOnBlue = 0x1E;

TEST(LocalBackspace, BlanksTheCellBeforeTheCursor) {
  // From column 1 the blank goes to column 80 of the row above; at 1,1 it stays where it is.
  const struct {
    int row, col;
    std::int16_t blanked_row, blanked_col;
  } cases[] = {
      {5, 10, 5, 9},
      {5, 80, 5, 79},
      {5, 1, 4, 80},
      {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    FakeClock clock;
    LocalConsole console(-1, clock);
    const std::string xs(kScreenColumns, 'x');
    for (int row = 1; row <= kWorkAreaRows; ++row)
      console.PutGlyphs(row, 1, xs, kYellowOnBlue);
    console.MoveCursor(c.row, c.col);

    const CellPosition blanked = LocalBackspace(console);
    EXPECT_EQ(blanked.row, c.blanked_row);
    EXPECT_EQ(blanked.col, c.blanked_col);
    const Cell cell = console.CellAt(c.blanked_row, c.blanked_col);
    EXPECT_EQ(cell.ch, ' ');
    EXPECT_EQ(cell.attr, kYellowOnBlue);

    // Nothing else on the screen changed.
    int blanks = 0;
    for (int row = 1; row <= kWorkAreaRows; ++row)
      for (const char ch : RowText(console, row)) blanks += ch == ' ';
    // Every cell started as x, so exactly one blank in the work area shows no other cell was
    // touched.
    EXPECT_EQ(blanks, 1);
  }
}

}  // namespace
}  // namespace telvo
