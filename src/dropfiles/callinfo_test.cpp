/*
 * Tests GetCallinfo and PutCallinfo through a NodeDropFile fixture that writes drop-file text,
 * runs the reader and can run the writer. Each test starts from the shared sample kBoardFile and
 * changes a few lines with WithLines, whose numbers count from 1 as the file's lines do. It then
 * checks the fields that Read returns, the text the file holds after a write or a RoundTrip, or
 * the error number that ErrorReading reports.
 */
#include "dropfiles/callinfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "testing/drop_file_samples.h"
#include "testing/node_drop_file.h"

namespace telvo {
namespace {

using testing::JoinLines;
using testing::Lines;
using testing::WithLines;

// Tests only copy this through WithLines, so every case differs from the same board file in just
// the lines it names.
const Lines kBoardFile = testing::SampleCallinfoBbs();

class Callinfo : public ::testing::Test {
 protected:
  // Giving both the reader and the writer lets the fixture's RoundTrip read the text and then
  // write it back.
  testing::NodeDropFile file{"CALLINFO.BBS", GetCallinfo, PutCallinfo};
};

TEST_F(Callinfo, ReadsTheBoardsItems) {
  // Derived fields follow from the sample: LogonMinute 845 is 14 * 60 + 5 from "14:05", and
  // ComPort 2 comes from the port name COM2.
  const CallerInfo c = file.Read(JoinLines(kBoardFile));
  EXPECT_EQ(c.DropFileType, kCallinfoBbs);
  EXPECT_EQ(c.FullName, "JOHN DOE");
  EXPECT_EQ(c.BaudRate, "19200");
  EXPECT_EQ(c.City, "SPRINGFIELD, IL");
  EXPECT_EQ(c.SecurityLevel, 100);
  EXPECT_EQ(c.MinutesLeft, 30);
  EXPECT_EQ(c.ColorOn, -1);
  EXPECT_EQ(c.UserRecordNumber, 17);
  EXPECT_EQ(c.IsSysop, 0);
  EXPECT_EQ(c.TimeUsed, 12);
  EXPECT_EQ(c.LogonTime, "14:05");
  EXPECT_EQ(c.LogonMinute, 845);
  EXPECT_EQ(c.LastDateOn, "01-15-93");
  EXPECT_EQ(c.TimesOn, 42);
  EXPECT_EQ(c.Uploads, 5);
  EXPECT_EQ(c.Downloads, 12);
  EXPECT_EQ(c.ComPortName, "COM2");
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.PortRate, "38400");
  EXPECT_EQ(c.ErrorCorrected, -1);
  EXPECT_EQ(c.NodeNumber, 2);
  EXPECT_EQ(c.LocalDisplay, -1);
}

TEST_F(Callinfo, WritesBackWhatItReadWithTheMinutesNowLeftAndUsed) {
  // Boards write CR LF or LF alone; the door always writes CR LF.
  for (const std::string end : {"\r\n", "\n"}) {
    CallerInfo caller = file.Read(JoinLines(kBoardFile, end));
    caller.TimeLeft = 23;  // 30 at entry, 7 spent in the door
    caller.TimeUsed = 19;
    PutCallinfo(caller);
    // The expected text uses JoinLines' default ending in both passes, so a file read with LF
    // alone comes back with CR LF.
    EXPECT_EQ(file.Contents(),
              JoinLines(WithLines(kBoardFile, {{5, "23"}, {9, "19"}})));
    // The write goes to the record's path, so no CALLINFO.BBS appears directly in the test
    // directory.
    EXPECT_FALSE(file.dir.Exists("CALLINFO.BBS"));
  }
}

// Line 2 goes back as the code of the rate when the rate has one, otherwise
// as the board wrote it.
TEST_F(Callinfo, RateCodesBothWays) {
  struct Case {
    Lines board;
    std::string rate, written;
  } cases[] = {
      {WithLines(kBoardFile, {{2, "0"}}), "2400", "0"},
      {WithLines(kBoardFile, {{2, "1"}}), "300", "1"},
      {WithLines(kBoardFile, {{2, "2"}}), "1200", "2"},
      {WithLines(kBoardFile, {{2, "3"}}), "9600", "3"},
      {WithLines(kBoardFile, {{2, "5"}}), "LOCAL", "5"},
      {WithLines(kBoardFile, {{2, "14400"}}), "14400", "14400"},
      {WithLines(kBoardFile, {{2, "7"}}), "7", "7"},
      {WithLines(kBoardFile, {{2, " 3"}}), " 3", " 3"},
      {WithLines(kBoardFile, {{2, ""}}), "", ""},
      {WithLines(kBoardFile, {{2, "2400"}}), "2400", "0"},
      // A call that another line makes local goes back with the local code.
      {WithLines(kBoardFile, {{2, "14400"}, {28, "LOCAL"}}), "LOCAL", "5"},
  };
  // Cases "2400" → "0" and " 3" → " 3" show that a rate written out in full goes back as its code,
  // while a code with a leading blank is not a code and stays as written.
  for (const Case& c : cases) {
    SCOPED_TRACE("line 2 \"" + c.board[1] + "\", line 28 \"" + c.board[27] +
                 "\"");
    EXPECT_EQ(file.Read(JoinLines(c.board)).BaudRate, c.rate);
    EXPECT_EQ(file.RoundTrip(JoinLines(c.board)),
              JoinLines(WithLines(c.board, {{2, c.written}})));
  }
}

TEST_F(Callinfo, LineEdgeCases) {
  struct Case {
    int line;
    std::string text;
    std::function<void(const CallerInfo&)> check;
  } cases[] = {
      {29, "COM2:", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 2); }},
      {29, "COM4", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 4); }},
      {29, "com2",
       [](const CallerInfo& c) {
         // Port names are matched in capitals only, so "com2" gives no port and the call is taken
         // as local.
         EXPECT_EQ(c.ComPort, 0);
         EXPECT_EQ(c.BaudRate, "LOCAL");
       }},
      {29, "", [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "LOCAL"); }},
      {28, " local ",
       [](const CallerInfo& c) {
         EXPECT_EQ(c.BaudRate, "LOCAL");
         EXPECT_EQ(c.ComPort, 2);
       }},
      {6, " COLOR ", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, -1); }},
      {6, "color", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {6, "MONO", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {8, "1", [](const CallerInfo& c) { EXPECT_EQ(c.IsSysop, 1); }},
      {11, "9:05",
       [](const CallerInfo& c) {
         // The logon text is kept unpadded, and its minute is 9 * 60 + 5 = 545.
         EXPECT_EQ(c.LogonTime, "9:05");
         EXPECT_EQ(c.LogonMinute, 545);
       }},
      {11, "", [](const CallerInfo& c) { EXPECT_EQ(c.LogonMinute, 0); }},
      {18, "1/5/93",
       [](const CallerInfo& c) { EXPECT_EQ(c.LastDateOn, "1-5-93"); }},
      {33, "V.42 MNP5",
       [](const CallerInfo& c) { EXPECT_EQ(c.ErrorCorrected, -1); }},
      {33, "", [](const CallerInfo& c) { EXPECT_EQ(c.ErrorCorrected, 0); }},
      {33, "mnp", [](const CallerInfo& c) { EXPECT_EQ(c.ErrorCorrected, 0); }},
      {35, "", [](const CallerInfo& c) { EXPECT_EQ(c.NodeNumber, 1); }},
      {35, "0", [](const CallerInfo& c) { EXPECT_EQ(c.NodeNumber, 1); }},
      {35, "-3", [](const CallerInfo& c) { EXPECT_EQ(c.NodeNumber, 1); }},
      {35, " 12 ", [](const CallerInfo& c) { EXPECT_EQ(c.NodeNumber, 12); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " \"" + c.text + "\"");
    // Each case replaces a single line of the sample, so any other field it checks keeps the
    // sample's value.
    c.check(file.Read(JoinLines(WithLines(kBoardFile, {{c.line, c.text}}))));
  }
}

// Boards keep these in 32 bits and more; the door only carries them, so they
// must come back whole.
TEST_F(Callinfo, NumbersOnlyCarriedBackSurviveWhateverTheirSize) {
  const Lines board = WithLines(kBoardFile, {{13, "40000"},
                                             {14, "5000000000"},
                                             {15, "-40000"},
                                             {16, "2147483648"},
                                             {23, "99999"}});
  EXPECT_EQ(file.RoundTrip(JoinLines(board)), JoinLines(board));
}

TEST_F(Callinfo, ShortFilesAndNumbersOutOfRange) {
  // 8 + 2 + 1 = 11 bytes, one under the 12-byte minimum.
  const std::string eleven = "JOHN DOE\r\n4";
  try {
    file.Read(eleven);
    ADD_FAILURE() << "no error";
  } catch (const DropFileTooShort& error) {
    EXPECT_EQ(error.path, file.Path());
    EXPECT_EQ(error.pause_seconds, 3);
    EXPECT_EQ(error.colour, 12);
  }
  // A rejected file is not rewritten.
  EXPECT_EQ(file.Contents(), eleven);

  // Fewer lines are accepted: the missing ones are empty, the node is 1 and
  // the file goes back with all its lines.
  const Lines three = {"JOHN DOE", "0", "SPRINGFIELD, IL"};
  Lines expected(36);
  expected[0] = "JOHN DOE";
  expected[1] = "5";  // no port on line 29: a local call
  expected[2] = "SPRINGFIELD, IL";
  // These are the lines written back as numbers, so an empty one returns as "0", while empty text
  // lines stay empty.
  for (int number : {4, 5, 8, 9, 13, 14, 15, 16, 22, 23, 25, 26})
    expected[number - 1] = "0";
  // An empty node line reads as node 1 and is written back as such.
  expected[34] = "1";
  const CallerInfo c = file.Read(JoinLines(three));
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.BaudRate, "LOCAL");
  EXPECT_EQ(file.RoundTrip(JoinLines(three)), JoinLines(expected));

  // Each value is just past its field: 32768 and 70000 exceed 16 bits, -32769 falls below them,
  // and 2147483648 is one past the 32-bit maximum.
  for (const auto& [line, text] :
       {std::pair{4, "2147483648"}, std::pair{5, "32768"},
        std::pair{8, "40000"}, std::pair{22, "-32769"},
        std::pair{25, "9999999999"}, std::pair{35, "70000"}}) {
    EXPECT_EQ(
        file.ErrorReading(JoinLines(WithLines(kBoardFile, {{line, text}}))),
        kErrOverflow)
        << "line " << line;
  }
  // A 100000-character line is more than a string may hold.
  EXPECT_EQ(file.ErrorReading(JoinLines(
                WithLines(kBoardFile, {{17, std::string(100000, '5')}}))),
            kErrOutOfStringSpace);

  // A path in a node directory that holds no file.
  EXPECT_EQ(file.ErrorReadingFrom(file.dir / "NODE2/CALLINFO.BBS"),
            kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
