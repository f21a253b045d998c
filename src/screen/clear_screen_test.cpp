/*
 * Checks ClearScreen and ClrEol against a recording caller line and a fake local console. The
 * fixture fills in caller details that the status line shows and sets a start minute. It also
 * parks the cursor at row 12, column 40, so a test can see whether a call moved it. Tests compare
 * the bytes sent, the console rows and the cursor.
 */
#include "screen/clear_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "lowlevel/colour_attribute.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "screen/status_line.h"
#include "testing/recording_caller_line.h"

namespace telvo {
namespace {

class ClearScreenTest : public ::testing::Test {
 protected:
  ClearScreenTest() {
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.LocalDisplay = -1;
    caller.NodeNumber = 1;
    caller.BaudRate = "19200";
    caller.FullName = "ANN CALLER";
    caller.MinutesLeft = 30;
    display.DoorStartMinute = 600;
    display.CurRow = 12;
    display.CurCol = 40;
  }

  // Returns a whole console row as text, one character per column.
  std::string Row(int row) const { return RowText(console, row); }

  FakeClock clock{{2026, 12, 13, 10, 0, 0}};
  LocalConsole console{-1, clock};
  CallerInfo caller;
  Display display{caller, console, clock};
  RecordingLine& line = testing::InstallRecordingLine(display.line);
};

using ClrEolTest = ClearScreenTest;

const std::string kBlankRow(kScreenColumns, ' ');

// Each case gives the background in, the folded value expected back and the ANSI background code
// for it. For example, 27 % 8 = 3, and any value of 32 or more folds to 0.
TEST_F(ClearScreenTest, FoldsTheBackgroundForAnAnsiCaller) {
  const struct {
    std::int16_t bg, folded;
    const char* colour;
  } cases[] = {
      {0, 0, "40m"},  {1, 1, "44m"},  {9, 1, "44m"},  {15, 7, "47m"},
      {16, 0, "40m"}, {23, 7, "47m"}, {27, 3, "46m"}, {31, 7, "47m"},
      {32, 0, "40m"}, {40, 0, "40m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bg);
    line.ClearSent();
    std::int16_t bg = c.bg;
    ClearScreen(display, bg);
    EXPECT_EQ(bg, c.folded);
    // Only the colour and the clear sequence go to the caller; the status line repaint is local.
    EXPECT_EQ(line.sent(), std::string("\x1b[1;37;") + c.colour + "\x1b[2J");
  }
}

TEST_F(ClearScreenTest, BytesDependOnTheCaller) {
  std::int16_t bg = 4;
  caller.HasAnsi = 0;
  ClearScreen(display, bg);
  // Without ANSI, the caller gets a lone form feed.
  EXPECT_EQ(line.sent(), "\f");

  // Colour off still clears, in white on black.
  line.ClearSent();
  caller.HasAnsi = -1;
  caller.ColorOn = 0;
  ClearScreen(display, bg);
  EXPECT_EQ(line.sent(), "\x1b[1;37;40m\x1b[2J");

  line.ClearSent();
  // With LocalMode set the call is not remote. The send count stays at the two earlier sends and
  // no bytes are added.
  caller.LocalMode = 1;
  ClearScreen(display, bg);
  EXPECT_EQ(line.sends(), 2);
  EXPECT_EQ(line.sent(), "");
}

TEST_F(ClearScreenTest, WipesTheWorkAreaAndRepaintsTheStatusLine) {
  console.PutGlyphs(5, 1, "old text", 0x0e);
  console.PutGlyphs(23, 70, "bottom", 0x0e);
  // Shows the help bar first, so the test can check that the repaint after the clear resets
  // HelpShown.
  ToggleSysopHelp(display);
  std::int16_t bg = 0;

  ClearScreen(display, bg);

  EXPECT_EQ(display.CurRow, 1);
  EXPECT_EQ(display.CurCol, 1);
  for (int row = 1; row <= kWorkAreaRows; ++row)
    EXPECT_EQ(Row(row), kBlankRow) << row;
  EXPECT_EQ(display.HelpShown, 0);
  // Row 24 starts with the node, the baud rate in parentheses and the caller's name.
  EXPECT_EQ(Row(24).substr(0, 21), "1 (19200) ANN CALLER ");
  EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help");
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ClearScreenTest, WithLocalDisplayOffLeavesTheLocalScreen) {
  caller.LocalDisplay = 0;
  console.PutGlyphs(5, 1, "old text", 0x0e);
  std::int16_t bg = 0;
  ClearScreen(display, bg);
  EXPECT_EQ(Row(5).substr(0, 8), "old text");
  EXPECT_EQ(Row(24), kBlankRow);
  // TimeLeft stays 0 because the status line, which would compute it, never ran.
  EXPECT_EQ(caller.TimeLeft, 0) << "nothing ran the status line";
}

TEST_F(ClrEolTest, IgnoresPositionsOffTheWorkArea) {
  // These fall just outside rows 1 to 23 and columns 1 to 79.
  const std::pair<std::int16_t, std::int16_t> outside[] = {
      {0, 1}, {24, 1}, {1, 0}, {1, 80}};
  console.PutGlyphs(1, 1, std::string(80, 'x'), 0x07);
  for (const auto& [row, col] : outside) {
    ClrEol(display, row, col, 0);
    EXPECT_EQ(display.CurRow, 12);
    EXPECT_EQ(display.CurCol, 40);
  }
  EXPECT_EQ(line.sends(), 0);
  EXPECT_EQ(Row(1), std::string(80, 'x'));
}

TEST_F(ClrEolTest, SendsThePositionThenTheEraseToAnyCaller) {
  ClrEol(display, 5, 10, 2);
  EXPECT_EQ(display.CurRow, 5);
  EXPECT_EQ(display.CurCol, 10);
  // The empty print places the cursor, then sends its colour and reset pair with fg and bg left at
  // 0. The erase then follows in white on background 2.
  EXPECT_EQ(line.sent(), "\x1b[5;10f\x1b[0;30;40m\x1b[0m\x1b[1;37;42m\x1b[0K");

  // No ANSI: nothing places the cursor, yet the erase goes out raw.
  line.ClearSent();
  caller.HasAnsi = 0;
  ClrEol(display, 6, 1, 0);
  // Without ANSI, the empty print yields no bytes, so only the erase goes out.
  EXPECT_EQ(line.sent(), "\x1b[1;37;40m\x1b[0K");

  line.ClearSent();
  caller.LocalMode = 1;
  ClrEol(display, 6, 1, 0);
  // A local call sends nothing to the line.
  EXPECT_EQ(line.sent(), "");
}

TEST_F(ClrEolTest, ErasesTheLocalLineWithoutScrolling) {
  for (int row = 1; row <= kWorkAreaRows; ++row) {
    console.PutGlyphs(row, 1,
                      "row" + std::to_string(row) + std::string(70, '#'), 0x07);
  }
  const std::string row22 = Row(22);

  // Erases row 5 from column 4, keeping "row".
  ClrEol(display, 5, 4, 0);
  // The work area's last row ends with a bare CR, so row 22 is not scrolled up.
  ClrEol(display, 23, 1, 0);

  EXPECT_EQ(Row(5), "row" + std::string(77, ' '));
  EXPECT_EQ(Row(4).substr(0, 4), "row4");
  EXPECT_EQ(Row(6).substr(0, 4), "row6");
  EXPECT_EQ(Row(22), row22);
  EXPECT_EQ(Row(23), kBlankRow);
  EXPECT_EQ(Row(1).substr(0, 4), "row1");
}

}  // namespace
}  // namespace telvo
