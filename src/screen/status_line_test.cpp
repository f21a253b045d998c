/*
 * Checks the sysop's status rows against one fixed caller: exact row text and colours after a full
 * repaint, the time-only refresh of mode 2, where the name, door name, character set and number
 * fields land, and the hotkey legend that takes over the same two rows. Each test reads the local
 * console's cells back and, where it matters, checks that the cursor returns to the display's
 * saved position and that nothing goes down the caller's line.
 */
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "lowlevel/colour_attribute.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "testing/recording_caller_line.h"

namespace telvo {
namespace {

// An 80-column row with each text placed at its column, blanks elsewhere.
std::string Layout(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row(kScreenColumns, ' ');
  for (const auto& [col, text] : pieces)
    row.replace(col - 1, text.size(), text);
  // Text running past column 80 lengthens the string, so the result is cut back to 80 columns.
  return row.substr(0, kScreenColumns);
}

const std::string kBlankRow(kScreenColumns, ' ');

class StatusLineTest : public ::testing::Test {
 protected:
  StatusLineTest() {
    caller.NodeNumber = 3;
    caller.BaudRate = "38400";
    caller.ErrorCorrected = 1;
    caller.FullName = "JOHN Q PUBLIC";
    caller.DoorName = "Telvo";
    caller.DoorVersion = " v2.9";
    caller.DropFileType = kDoorSys;
    caller.PcbSysopFlag = "X";
    caller.LogonTime = "09:50";
    caller.LogonMinute = 590;
    caller.MinutesLeft = 60;
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.LocalDisplay = -1;
    caller.LastDateOn = "12/01/26";
    caller.SecurityLevel = 110;
    caller.TimesOn = 5;
    caller.Uploads = 12;
    caller.Downloads = 34;
    // At the clock's 10:00 these give now minute 600, five minutes in the door (600 - 595), ten
    // used since logon (600 - 590) and 55 left (60 - 5), the figures the expected rows show.
    display.DoorStartMinute = 595;
    // The cursor must be put back here after painting; tests compare the console's cursor with
    // these two fields.
    display.CurRow = 7;
    display.CurCol = 12;
  }

  void Show(std::int16_t mode) { ShowStatusLine(display, mode); }
  std::string Row(int row) const { return RowText(console, row); }

  FakeClock clock{{2026, 12, 13, 10, 0, 0}};
  LocalConsole console{-1, clock};
  CallerInfo caller;
  Display display{caller, console, clock};
  // Catches anything sent to the caller, so tests can show that the status rows reach the local
  // screen only.
  RecordingLine& line = testing::InstallRecordingLine(display.line);
};

// The help bar shares the status rows, so it shares their fixture.
using HelpBarTest = StatusLineTest;

TEST_F(StatusLineTest, FullRepaintOfARealisticCaller) {
  Show(1);

  // Row 24 holds node and speed with E for error correction, the name from column 12, the door
  // name at 34, TimeUsed ending at 73 and the logon time at 75; row 25 starts with G for a caller
  // with ANSI.
  EXPECT_EQ(Row(24), Layout({{1, "3 (38400E) JOHN Q PUBLIC"},
                             {34, "Telvo v2.9"},
                             {71, " 10"},
                             {75, "09:50"}}));
  EXPECT_EQ(Row(25), Layout({{1, "G"},
                             {3, "(12/01/26)  "},
                             {15, "Sec(0)=110"},
                             {27, "Times On= 5   Up:Dn=12:34"},
                             {60, "HOME=Help"},
                             {71, " 55"},
                             {75, "10:00"}}));
  // Only the node field in columns 1 and 2 has its own colour; every other column sampled on both
  // rows has 0x70.
  EXPECT_EQ(console.CellAt(24, 1).attr, ColourAttribute(14, 4));
  EXPECT_EQ(console.CellAt(24, 2).attr, ColourAttribute(14, 4));
  for (int col : {3, 50, 74, 80})
    EXPECT_EQ(console.CellAt(24, col).attr, 0x70) << col;
  for (int col : {1, 30, 80})
    EXPECT_EQ(console.CellAt(25, col).attr, 0x70) << col;
  // The cursor ends where display.CurRow and CurCol say, not on row 25 where the painting
  // finished.
  EXPECT_EQ(console.CursorRow(), 7);
  EXPECT_EQ(console.CursorColumn(), 12);
  EXPECT_EQ(line.sent(), "");
  EXPECT_EQ(line.sends(), 0);
}

TEST_F(StatusLineTest, ShowsTheWallClockButCountsTheCallsMinutes) {
  // Five minutes into the door the clocks go forward an hour, then two more
  // minutes pass: the time of day shown is the wall's, the figures count the
  // seven minutes the caller has really been on.
  clock.Advance(std::chrono::minutes(5));
  clock.ShiftWall(std::chrono::hours(1));
  clock.Advance(std::chrono::minutes(2));
  Show(2);
  EXPECT_EQ(Row(24).substr(70, 3), " 17");
  // Left is 60 - 12 = 48 and used is 17; only the clock text, 11:07, follows the shifted wall
  // time.
  EXPECT_EQ(Row(25).substr(70, 9), " 48 11:07");
}

TEST_F(StatusLineTest, NameFieldsDependOnTheCall) {
  // A local call has no error correction to show, and a caller without ANSI is
  // "A".
  caller.LocalMode = 1;
  caller.HasAnsi = 0;
  caller.NodeNumber = 12;
  caller.BaudRate = "LOCAL";
  Show(1);
  // A two-digit node fills both of its columns, so no blank comes before the bracket as it does
  // after node 3.
  EXPECT_EQ(Row(24).substr(0, 26), "12(LOCAL) JOHN Q PUBLIC   ");
  EXPECT_EQ(Row(25)[0], 'A');

  // A name reaching past the centre pushes the door's name two columns on.
  caller.FullName = std::string(40, 'N');
  Show(1);
  // From column 11, forty N's end at column 50, so the door name starts at 53, two blanks later,
  // instead of at 34.
  EXPECT_EQ(Row(24).substr(0, 63),
            "12(LOCAL) " + std::string(40, 'N') + "  Telvo v2.9" + " ");
}

TEST_F(StatusLineTest, CharacterSetEndsAtColumn68WhereThereIsRoom) {
  caller.Charset = CharacterSet::kUtf8;
  Show(1);
  // UTF-8 starts at 64, so its last letter is in column 68, just before the number field at 69.
  EXPECT_EQ(Row(24), Layout({{1, "3 (38400E) JOHN Q PUBLIC"},
                             {34, "Telvo v2.9"},
                             {64, "UTF-8"},
                             {71, " 10"},
                             {75, "09:50"}}));
  // A long name pushes the door's name so far that no blank would be left
  // between it and the set: then the set is not shown.
  caller.FullName = std::string(39, 'N');
  // Thirty-nine N's end at column 50 and the door name runs from 53 to 62, leaving column 63 blank
  // before the set at 64.
  Show(1);
  EXPECT_EQ(Row(24).substr(52, 16), "Telvo v2.9 UTF-8");
  caller.FullName = std::string(40, 'N');
  // Forty N's put the door name at 54 to 63, right against column 64, so the set is dropped.
  Show(1);
  EXPECT_EQ(Row(24).substr(53, 15), "Telvo v2.9     ");
}

TEST_F(StatusLineTest, ShowsNameBytesAsGlyphsOnly) {
  // The text on row 1 shows that the escape sequence in the name never cleared the screen.
  console.Write("hello");
  caller.FullName = "A\x1b[2J\x07\x18Z";
  Show(1);

  EXPECT_EQ(Row(1).substr(0, 5), "hello");
  EXPECT_EQ(Row(24).substr(11, 7), "A\x1b[2J\x07\x18");
  // Z in column 19 shows that each of the name's eight bytes took exactly one cell.
  EXPECT_EQ(console.CellAt(24, 19).ch, 'Z');
}

TEST_F(StatusLineTest, NumberFieldEndsAtColumn73) {
  struct Case {
    std::int16_t value;
    std::string field;  // columns 69 to 80
  };
  const Case cases[] = {
      {5, "    5 10:00 "},
      {999, "  999 10:00 "},
      {1000, " 1000 10:00 "},
      {1439, " 1439 10:00 "},
      // Too wide for its field: shown whole behind a "%", the clock on top.
      {12345, " %123410:00 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Five minutes are already gone in the door, so adding them back makes TimeLeft equal c.value.
    caller.MinutesLeft = static_cast<std::int16_t>(c.value + 5);
    Show(1);
    EXPECT_EQ(Row(25).substr(68), c.field);
  }
  // TimeUsed has the same field on row 24.
  caller.LogonMinute = 600 - 1000 + 1440;
  Show(1);
  EXPECT_EQ(Row(24).substr(68, 5), " 1000");
  // A negative logon minute needs no wrap: 600 - (-399) = 999.
  caller.LogonMinute = 600 - 999;
  Show(1);
  EXPECT_EQ(Row(24).substr(68, 5), "  999");
}

TEST_F(StatusLineTest, TimesOnFormats) {
  // One digit gets a trailing blank, two and three digits fill exactly, and thousands get a comma.
  const std::pair<std::int16_t, std::string> cases[] = {
      {0, " 0 "},        {5, " 5 "},        {10, "10"},        {99, "99"},
      {100, "100"},      {999, "999"},      {1000, "1,000"},   {9999, "9,999"},
      {10000, "10,000"}, {12345, "12,345"}, {32767, "32,767"},
  };
  for (const auto& [times_on, text] : cases) {
    SCOPED_TRACE(times_on);
    caller.TimesOn = times_on;
    Show(1);
    const std::string expected = "Times On=" + text + "  Up:Dn=12:34";
    EXPECT_EQ(Row(25).substr(26, expected.size()), expected);
  }
}

TEST_F(StatusLineTest, PcboardSysopFlagColumn) {
  // Both of these drop-file kinds put the sysop flag in column 74 in its own colour, with column
  // 75 in another.
  for (std::int16_t type : {kPcboardSys, kUsersSys}) {
    caller.DropFileType = type;
    Show(1);
    EXPECT_EQ(console.CellAt(24, 74).ch, 'X');
    EXPECT_EQ(console.CellAt(24, 74).attr, ColourAttribute(16, 7));
    EXPECT_EQ(console.CellAt(24, 75).attr, ColourAttribute(0, 7));
  }
  // Other boards have no such flag; the full repaint leaves no trace of it.
  caller.DropFileType = kDoorSys;
  Show(1);
  EXPECT_EQ(console.CellAt(24, 74).ch, ' ');
  // For a DOOR.SYS caller the full repaint puts column 74 back to a blank in the plain attribute.
  EXPECT_EQ(console.CellAt(24, 74).attr, 0x70);
}

TEST_F(StatusLineTest, FullRepaintLeavesNoStaleDigits) {
  caller.SecurityLevel = 100;
  Show(1);
  caller.SecurityLevel = 99;
  Show(1);
  // Writing 99 after 100 must not leave the old third digit behind.
  EXPECT_EQ(Row(25).substr(14, 12), "Sec(0)=99   ");
}

TEST_F(StatusLineTest, ModeTwoRefreshesOnlyTheTimes) {
  Show(1);
  const std::string row24 = Row(24);
  caller.FullName = "SOMEONE ELSE";
  caller.TimesOn = 77;
  clock.Advance(std::chrono::minutes(3));

  // mode is passed as a variable because ShowStatusLine may change it; with no legend up it stays
  // 2.
  std::int16_t mode = 2;
  ShowStatusLine(display, mode);

  EXPECT_EQ(mode, 2);
  EXPECT_EQ(caller.TimeUsed, 13);
  EXPECT_EQ(caller.TimeLeft, 52);
  // Only columns 71 to 73, the TimeUsed digits, change; the new name is not painted.
  EXPECT_EQ(Row(24), row24.substr(0, 70) + " 13" + row24.substr(73));
  // The row still shows 5 although TimesOn is now 77.
  EXPECT_EQ(Row(25).substr(26, 11), "Times On= 5");
  EXPECT_EQ(Row(25).substr(70), " 52 10:03 ");
  EXPECT_EQ(console.CursorRow(), 7);
  EXPECT_EQ(console.CursorColumn(), 12);
}

TEST_F(StatusLineTest, WithLocalDisplayOffComputesButDrawsNothing) {
  caller.LocalDisplay = 0;
  Show(1);
  // With the display off the toggle still flips HelpShown, though neither row is painted.
  ToggleSysopHelp(display);

  EXPECT_EQ(caller.TimeLeft, 55);
  EXPECT_EQ(caller.TimeUsed, 10);
  EXPECT_EQ(display.MinutesInDoor, 5);
  EXPECT_EQ(display.HelpShown, 1);
  EXPECT_EQ(Row(24), kBlankRow);
  EXPECT_EQ(Row(25), kBlankRow);
  // The cells keep their default attribute, so the rows were not even blanked.
  EXPECT_EQ(console.CellAt(24, 1).attr, Cell{}.attr);
}

TEST_F(HelpBarTest, LegendAndMarks) {
  // -1 shows as Y and 0 as N in the legend's bracketed marks.
  caller.PrinterOn = -1;
  caller.PageBell = 0;
  caller.CallerAlarm = -1;
  const std::string keys =
      "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  "
      "F10=Chat";
  struct Case {
    std::int16_t type;
    std::string row24;  // 79 characters, the node number included
  };
  const Case cases[] = {
      {kPcboardSys,
       "3 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = "
       "Level+   "
       "\x1b = Level-"},
      {kDoorSys,
       "3  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
       "\x1b = Subtract Level "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    caller.DropFileType = c.type;
    Show(1);
    // Cleared on each pass so that the toggle always shows the legend; the cursor fields are moved
    // to prove the cursor goes back where the display says.
    display.HelpShown = 0;
    display.CurRow = 9;
    display.CurCol = 4;

    ToggleSysopHelp(display);

    EXPECT_EQ(display.HelpShown, 1);
    ASSERT_EQ(c.row24.size(), 79u);
    // The legend fills 79 columns and leaves column 80 blank, and for both drop-file kinds the
    // node number keeps its own colour in column 1.
    EXPECT_EQ(Row(24), c.row24 + " ");
    EXPECT_EQ(Row(25), Layout({{1, keys}}));
    EXPECT_EQ(console.CellAt(24, 1).attr, ColourAttribute(14, 4));
    EXPECT_EQ(console.CellAt(24, 3).attr, 0x70);
    EXPECT_EQ(console.CellAt(25, 12).attr, 0x70);
    EXPECT_EQ(console.CursorRow(), 9);
    EXPECT_EQ(console.CursorColumn(), 4);
  }
  // Across both passes nothing reached the caller.
  EXPECT_EQ(line.sent(), "");
}

TEST_F(HelpBarTest, ToggledOffRepaintsTheStatusLine) {
  Show(1);
  const std::string row24 = Row(24), row25 = Row(25);
  ToggleSysopHelp(display);
  ASSERT_NE(Row(24), row24);

  // The second toggle repaints the status line exactly as it was before.
  ToggleSysopHelp(display);

  EXPECT_EQ(display.HelpShown, 0);
  EXPECT_EQ(Row(24), row24);
  EXPECT_EQ(Row(25), row25);
  EXPECT_EQ(console.CursorRow(), 7);
  EXPECT_EQ(console.CursorColumn(), 12);
}

TEST_F(HelpBarTest, HiddenByModeTwo) {
  Show(1);
  const std::string row24 = Row(24), row25 = Row(25);
  ToggleSysopHelp(display);

  std::int16_t mode = 2;
  ShowStatusLine(display, mode);

  // A time-only refresh with the legend up takes the legend down, repaints everything and returns
  // mode as 1.
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(display.HelpShown, 0);
  EXPECT_EQ(Row(24), row24);
  EXPECT_EQ(Row(25), row25);
}

}  // namespace
}  // namespace telvo
