/*
 * Tests GetSfdoors and PutSfdoors through a NodeDropFile fixture that reads a given file with a
 * fixed start clock and writes it back. A sample board file is changed a line at a time with
 * WithLines. The tests then check how each line is read, which values overflow their fields, and
 * that a round trip gives the file back with only the expected lines changed.
 */
#include "dropfiles/sfdoors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "testing/drop_file_samples.h"
#include "testing/node_drop_file.h"

namespace telvo {
namespace {

using testing::JoinLines;
using testing::Lines;
using testing::WithLines;

const Lines kBoardFile = testing::SampleSfdoorsDat();
// 1993-01-05 at 14:32:10; the expected LogonMinute and LastDateOn below come from this clock.
const LocalTime kStart{1993, 1, 5, 14, 32, 10};

class Sfdoors : public ::testing::Test {
 protected:
  // The reader lambda fixes the clock, so the clock-derived items are the same on every run.
  testing::NodeDropFile file{
      "SFDOORS.DAT", [](CallerInfo& caller) { GetSfdoors(caller, kStart); },
      PutSfdoors};
};

TEST_F(Sfdoors, ReadsTheBoardsItemsAndTheClock) {
  const CallerInfo c = file.Read(JoinLines(kBoardFile));
  EXPECT_EQ(c.DropFileType, kSfdoorsDat);
  EXPECT_EQ(c.UserRecordNumber, 17);
  EXPECT_EQ(c.FullName, "JOHN DOE");
  EXPECT_EQ(c.FirstName, "JOHN");
  EXPECT_EQ(c.BaudRate, "14400");
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.MinutesLeft, 40);
  EXPECT_EQ(c.HasAnsi, -1);
  EXPECT_EQ(c.ColorOn, -1);
  EXPECT_EQ(c.SecurityLevel, 100);
  EXPECT_EQ(c.Uploads, 5);
  EXPECT_EQ(c.Downloads, 12);
  // 52200 seconds is 14 hours 30 minutes, so the shown logon time comes from the file while
  // LogonMinute below comes from the clock.
  EXPECT_EQ(c.LogonSeconds, 52200);
  EXPECT_EQ(c.LogonTime, "14:30");
  EXPECT_EQ(c.ErrorCorrected, 1);
  EXPECT_EQ(c.NodeNumber, 2);
  EXPECT_EQ(c.City, "SPRINGFIELD, IL");
  // The door counts the call from its own start, and the file has no date.
  EXPECT_EQ(c.LogonMinute, 14 * 60 + 32);
  EXPECT_EQ(c.LastDateOn, "01-05-93");
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.LocalDisplay, -1);
}

TEST_F(Sfdoors, WritesBackWhatItReadWithTheMinutesNowLeft) {
  // Boards write CR LF or LF alone; the door always writes CR LF.
  for (const std::string end : {"\r\n", "\n"}) {
    // The same board file, joined with the line end under test.
    CallerInfo caller = file.Read(JoinLines(kBoardFile, end));
    caller.TimeLeft = 25;  // 40 at entry, 15 spent in the door
    PutSfdoors(caller);
    EXPECT_EQ(file.Contents(), JoinLines(WithLines(kBoardFile, {{7, "25"}})));
    EXPECT_FALSE(file.dir.Exists("SFDOORS.DAT"));
  }
}

TEST_F(Sfdoors, LineEdgeCasesAndWhatGoesBack) {
  // Each case replaces one line, checks the record read from it, and gives the text that line must
  // have after a round trip.
  struct Case {
    int line;
    std::string text;
    std::function<void(const CallerInfo&)> check;
    std::string written;
  } cases[] = {
      {5, "0", [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "LOCAL"); },
       "0"},
      {5, "LOCAL", [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "LOCAL"); },
       "0"},
      {5, "0.0", [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "LOCAL"); },
       "0"},
      {5, "99999999999999999999999",
       [](const CallerInfo& c) {
         // Too long for any integer type, this rate still reads, because NumberIsZero judges its
         // digits.
         EXPECT_EQ(c.BaudRate, "99999999999999999999999");
       },
       "99999999999999999999999"},
      {10, "true",
       [](const CallerInfo& c) {
         // Lower-case "true" turns ANSI on; the line itself is kept as text and goes back
         // unchanged.
         EXPECT_EQ(c.HasAnsi, -1);
         EXPECT_EQ(c.ColorOn, -1);
       },
       "true"},
      {10, "FALSE",
       [](const CallerInfo& c) {
         // FALSE leaves both at the record's defaults of 0.
         EXPECT_EQ(c.HasAnsi, 0);
         EXPECT_EQ(c.ColorOn, 0);
       },
       "FALSE"},
      {10, "TRUE!", [](const CallerInfo& c) { EXPECT_EQ(c.HasAnsi, 0); },
       "TRUE!"},
      {15, "32700", [](const CallerInfo& c) { EXPECT_EQ(c.LogonTime, "9:5"); },
       "32700"},
      {15, "0", [](const CallerInfo& c) { EXPECT_EQ(c.LogonTime, "0:0"); },
       "0"},
      {21, "true", [](const CallerInfo& c) { EXPECT_EQ(c.ErrorCorrected, 1); },
       "TRUE"},
      {21, "FALSE", [](const CallerInfo& c) { EXPECT_EQ(c.ErrorCorrected, 0); },
       "FALSE"},
      {21, "Y", [](const CallerInfo& c) { EXPECT_EQ(c.ErrorCorrected, 0); },
       "FALSE"},
      {2, "  JANE ROE  ",
       [](const CallerInfo& c) { EXPECT_EQ(c.FullName, "JANE ROE"); },
       "JANE ROE"},
      {6, " 2.0", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 2); }, "2"},
  };
  for (const Case& c : cases) {
    // Names the failing case in the test output.
    SCOPED_TRACE("line " + std::to_string(c.line) + " \"" + c.text + "\"");
    const Lines board = WithLines(kBoardFile, {{c.line, c.text}});
    c.check(file.Read(JoinLines(board)));
    // Every other line must come back exactly as the board wrote it.
    EXPECT_EQ(file.RoundTrip(JoinLines(board)),
              JoinLines(WithLines(board, {{c.line, c.written}})));
  }
}

// The door only carries these, so whatever a board writes must come back
// whole.
TEST_F(Sfdoors, NumbersOnlyCarriedBackSurviveWhateverTheirSize) {
  // Each value is outside a 16- or 32-bit range, or negative, so storing any of these lines in a
  // narrower field would change what is written back.
  const Lines board = WithLines(kBoardFile, {{8, "86400000000"},
                                             {14, "99999"},
                                             {16, "-2147483649"},
                                             {25, "40000"},
                                             {26, "70000"},
                                             {27, "5000000000"},
                                             {28, "3000000000"},
                                             {29, "4294967296"},
                                             {30, "-1"}});
  EXPECT_EQ(file.RoundTrip(JoinLines(board)), JoinLines(board));
}

TEST_F(Sfdoors, ShortMissingAndDamagedFiles) {
  // No length check: an empty file is a local call with nothing in it.
  EXPECT_EQ(file.ErrorReading(""), 0);
  // An empty file reads as a LOCAL rate, zero minutes and a logon time of "0:0".
  const CallerInfo c = file.Read("");
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(c.MinutesLeft, 0);
  EXPECT_EQ(c.LogonTime, "0:0");
  // A file cut short, even mid-line, goes back with all its lines.
  Lines expected(32);
  expected[0] = "17";
  expected[1] = "JOHN DOE";
  expected[2] = "SEC";  // a last line without its line end still counts
  // These are the lines written through NumberText.
  for (int number :
       {5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 24, 25, 26, 27, 28, 29, 30}) {
    expected[number - 1] = "0";
  }
  expected[20] = "FALSE";
  EXPECT_EQ(file.RoundTrip("17\r\nJOHN DOE\r\nSEC"), JoinLines(expected));

  // Each value lies just outside the range of its field, for example 32768 on a 16-bit line or
  // 2147483648 on a 32-bit one.
  for (const auto& [line, text] :
       {std::pair{1, "32768"}, std::pair{6, "-40000"}, std::pair{7, "50000"},
        std::pair{11, "2147483648"}, std::pair{15, "9999999999"},
        std::pair{24, "32768"}}) {
    EXPECT_EQ(
        file.ErrorReading(JoinLines(WithLines(kBoardFile, {{line, text}}))),
        kErrOverflow)
        << "line " << line;
  }
  // A single 70000-byte line is longer than kMaxTextLine (65536 bytes).
  EXPECT_EQ(file.ErrorReading(std::string(70000, 'x')), kErrOutOfStringSpace);

  EXPECT_EQ(file.ErrorReadingFrom(file.dir / "NODE2/SFDOORS.DAT"),
            kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
