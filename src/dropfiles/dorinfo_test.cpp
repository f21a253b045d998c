/*
 * Exercises GetDorinfo and PutDorinfo through a NodeDropFile. Its getter passes the fixed clock
 * kStart and then sets LocalMode from BaudRate, as start-up does. kBoardFile is the sample
 * DORINFO1.DEF. The tests read it, change single lines with WithLines, and write it back with a
 * new TimeLeft. They also check the node taken from the file name and the errors for short,
 * overflowing, garbage and missing files.
 */
#include "dropfiles/dorinfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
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

const Lines kBoardFile = testing::SampleDorinfoDef();
// The logon time comes from this clock: 9:05 gives "09:05" and 9 * 60 + 5 = 545, with the seconds
// dropped.
const LocalTime kStart{1993, 1, 15, 9, 5, 30};

class Dorinfo : public ::testing::Test {
 protected:
  testing::NodeDropFile file{"DORINFO1.DEF",
                             [](CallerInfo& caller) {
                               // LocalMode has to be set here because GetDorinfo does not set it;
                               // "LOCAL" is the rate GetDorinfo gives for COM0.
                               GetDorinfo(caller, kStart);
                               // As start-up does.
                               caller.LocalMode =
                                   caller.BaudRate == "LOCAL" ? 1 : 0;
                             },
                             PutDorinfo};
};

TEST_F(Dorinfo, ReadsTheBoardsItemsAndDerivesTheRest) {
  const CallerInfo c = file.Read(JoinLines(kBoardFile));
  EXPECT_EQ(c.DropFileType, kDorinfoDef);
  EXPECT_EQ(c.DropBbsName, "TELVO TEST BBS");
  EXPECT_EQ(c.DropSysopFirst, "ALICE");
  EXPECT_EQ(c.DropSysopLast, "SYSOP");
  EXPECT_EQ(c.ComPortName, "COM2");
  EXPECT_EQ(c.ComPort, 2);
  EXPECT_EQ(c.BaudLine, "19200 BAUD,N,8,1");
  EXPECT_EQ(c.BaudRate, "19200");
  EXPECT_EQ(c.LocalMode, 0);
  // Lines are not trimmed, so the leading blank survives.
  EXPECT_EQ(c.RecordLockingText, " 0");
  EXPECT_EQ(c.FullName, "JOHN DOE");
  EXPECT_EQ(c.City, "SPRINGFIELD, IL");
  EXPECT_EQ(c.ColorOn, -1);
  EXPECT_EQ(c.SecurityLevel, 100);
  EXPECT_EQ(c.MinutesLeft, 45);
  EXPECT_EQ(c.DorinfoLine13, "-1");
  EXPECT_EQ(c.IsSysop, 0);
  EXPECT_EQ(c.NodeNumber, 1);
  EXPECT_EQ(c.LocalDisplay, -1);
  EXPECT_EQ(c.LogonTime, "09:05");
  EXPECT_EQ(c.LogonMinute, 545);
  EXPECT_EQ(c.TimesOn, 1);
  EXPECT_EQ(c.LastDateOn, "01-01-80");
}

TEST_F(Dorinfo, WritesBackWhatItReadWithTheMinutesNowLeft) {
  Lines twelve = kBoardFile;
  twelve.pop_back();
  for (const Lines& board : {kBoardFile, twelve}) {
    // Boards write CR LF or LF alone; the door always writes CR LF.
    for (const std::string end : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::to_string(board.size()) + " lines, " +
                   (end == "\n" ? "LF" : "CR LF"));
      CallerInfo caller = file.Read(JoinLines(board, end));
      caller.TimeLeft = 35;  // 45 at entry, 10 spent in the door
      PutDorinfo(caller);
      Lines expected = board;
      // The minutes left are written with a blank where a plus sign would go.
      expected[11] = " 35";
      EXPECT_EQ(file.Contents(), JoinLines(expected));
      EXPECT_FALSE(file.dir.Exists("DORINFO1.DEF"));
    }
  }
}

TEST_F(Dorinfo, WritingChangesOnlyWhatItMust) {
  Lines board = kBoardFile;
  board[0] = "  TELVO TEST BBS  ";
  board[10] = "100";
  CallerInfo caller = file.Read(JoinLines(board));
  caller.TimeLeft = 0;
  caller.LocalMode = 1;  // the line was given up during the call
  PutDorinfo(caller);
  Lines expected = board;
  // The changes are the trimmed board name, COM0 because the call is no longer remote, and the
  // blank-led numbers; nothing else changes.
  expected[0] = "TELVO TEST BBS";
  expected[3] = "COM0";
  expected[10] = " 100";
  expected[11] = " 0";
  EXPECT_EQ(file.Contents(), JoinLines(expected));
}

TEST_F(Dorinfo, LineEdgeCases) {
  struct Case {
    int line;
    std::string text;
    std::function<void(const CallerInfo&)> check;
  } cases[] = {
      {4, "COM0",
       [](const CallerInfo& c) {
         EXPECT_EQ(c.BaudRate, "LOCAL");
         EXPECT_EQ(c.IsSysop, 1);
         // COM0 marks the call local and the caller as sysop, but the port number stays at its
         // default of 1.
         EXPECT_EQ(c.ComPort, 1);
       }},
      {4, "COM4", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 4); }},
      {4, "com2",
       [](const CallerInfo& c) {
         EXPECT_EQ(c.ComPort, 1);
         EXPECT_EQ(c.BaudRate, "19200");
       }},
      {4, "COM9", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 1); }},
      {5, "2400 BAUD,N,8,1",
       [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "2400"); }},
      {5, "38400",
       [](const CallerInfo& c) {
         // A rate line without a blank yields no rate, and an empty rate is not LOCAL, so the call
         // stays remote.
         EXPECT_EQ(c.BaudRate, "");
         EXPECT_EQ(c.LocalMode, 0);
       }},
      {7, " JANE ",
       [](const CallerInfo& c) { EXPECT_EQ(c.FullName, " JANE  DOE"); }},
      {10, "0", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {10, "  0", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {10, "2", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, -1); }},
      {10, "", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, -1); }},
      {11, "32767.4",
       [](const CallerInfo& c) { EXPECT_EQ(c.SecurityLevel, 32767); }},
      {12, "-3", [](const CallerInfo& c) { EXPECT_EQ(c.MinutesLeft, -3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " \"" + c.text + "\"");
    c.check(file.Read(JoinLines(WithLines(kBoardFile, {{c.line, c.text}}))));
  }
}

TEST_F(Dorinfo, TheNodeIsTheDigitInTheName) {
  struct Case {
    std::string name;
    int node;
  } cases[] = {
      {"DORINFO3.DEF", 3},
      {"DORINFOA.DEF", 1},
      {"DORINFO0.DEF", 1},
      {"DORINFO.DEF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file.dir.Write(c.name, JoinLines(kBoardFile));
    CallerInfo caller;
    // As a board under DOS emulation writes the path.
    caller.DropFilePath = file.dir.path() + "\\" + c.name;
    GetDorinfo(caller, kStart);
    EXPECT_EQ(caller.NodeNumber, c.node);
    EXPECT_EQ(caller.FullName, "JOHN DOE");
  }
}

TEST_F(Dorinfo, DamagedFiles) {
  const std::string eleven = "JOHN\r\nDOE\r\n";
  try {
    // These eleven bytes fall below the 12-byte minimum, giving DropFileTooShort with no pause and
    // colour 12; the file is left untouched.
    file.Read(eleven);
    ADD_FAILURE() << "no error";
  } catch (const DropFileTooShort& error) {
    EXPECT_EQ(error.path, file.Path());
    EXPECT_EQ(error.pause_seconds, 0);
    EXPECT_EQ(error.colour, 12);
  }
  EXPECT_EQ(file.Contents(), eleven);

  // From 12 bytes on it is read, and the lines it lacks are empty.
  EXPECT_EQ(file.ErrorReading("BBS\r\nA\r\nB\r\nCOM1"), 0);
  const CallerInfo c = file.Read("BBS\r\nA\r\nB\r\nCOM1");
  EXPECT_EQ(c.ComPort, 1);
  EXPECT_EQ(c.BaudRate, "");
  EXPECT_EQ(c.SecurityLevel, 0);
  EXPECT_EQ(c.MinutesLeft, 0);

  for (const auto& [line, text] :
       {std::pair{11, "99999999999"}, std::pair{12, "40000"}}) {
    EXPECT_EQ(
        file.ErrorReading(JoinLines(WithLines(kBoardFile, {{line, text}}))),
        kErrOverflow)
        << "line " << line;
  }

  std::mt19937 random(1993);
  std::string garbage(5000, '\0');
  for (char& b : garbage) b = static_cast<char>(random());
  try {
    // 5000 random bytes exceed the minimum size, so any error must be something other than
    // too-short.
    file.ErrorReading(garbage);  // read as text or an orderly error
  } catch (const DropFileTooShort&) {
    ADD_FAILURE() << "5000 bytes are not too short";
  }
  EXPECT_EQ(file.ErrorReading(std::string(200000, 'A')), kErrOutOfStringSpace);

  // Another node's file is not there, though this node's is.
  EXPECT_EQ(file.ErrorReadingFrom(file.dir / "DORINFO2.DEF"), kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
