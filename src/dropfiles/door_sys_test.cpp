/*
 * Exercises GetDoorSys and PutDoorSys through a NodeDropFile fixture, which stores the given bytes
 * as the node's DOOR.SYS, runs the getter into a CallerInfo and exposes what the putter leaves on
 * disk. kBoardFile is the 52-line baseline, and most tests change one or more of its lines with
 * WithLines, read the result, and check a converted field or an error number. The USERINFO.DAT
 * tests depend on call order. GetDoorSys fills the record first. DropFilePath is switched before
 * GetUserinfo overrides some fields, then switched back before PutDoorSys writes.
 */
#include "dropfiles/door_sys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "testing/drop_file_lines.h"
#include "testing/node_drop_file.h"

namespace telvo {
namespace {

namespace fs = std::filesystem;
using testing::JoinLines;
using testing::Lines;
using testing::WithLines;

// A DOOR.SYS as a board writes it for a remote caller on COM2.
const Lines kBoardFile = {
    "COM2:",
    "19200",
    "8",
    "1",
    "38400",
    "Y",
    "N",
    "Y",
    "Y",
    "JOHN DOE",
    "SPRINGFIELD",
    "217-555-0100",
    "217-555-0199",
    "SECRET",
    "100",
    "42",
    "01/15/93",
    "2700",
    "45",
    "GR",
    "24",
    "N",
    "1,2,3",
    "1",
    "12/31/99",
    "17",
    "Z",
    "5",
    "12",
    "100",
    "1024",
    "04/01/65",
    "C:\\BBS\\",
    "C:\\BBS\\GEN\\",
    "ALICE SYSOP",
    "JD",
    "02:00",
    "Y",
    "Y",
    "Y",
    "7",
    "0",
    "01/14/93",
    "14:35",
    "13:10",
    "10",
    "2",
    "250",
    "-512",
    "A fine caller",
    "3",
    "7",
};

class DoorSys : public ::testing::Test {
 protected:
  // Tests that call GetDoorSys or PutDoorSys on caller_ directly rely on this path pointing at the
  // fixture's file.
  DoorSys() { caller_.DropFilePath = file.Path(); }

  testing::NodeDropFile file{"DOOR.SYS", GetDoorSys, PutDoorSys};
  CallerInfo caller_;
};

TEST_F(DoorSys, ReadsTheFieldsThatTakeConversion) {
  caller_ = file.Read(JoinLines(kBoardFile));
  EXPECT_EQ(caller_.DropFileType, kDoorSys);
  EXPECT_EQ(caller_.ComPort, 2);
  EXPECT_EQ(caller_.BaudRate, "19200");
  EXPECT_EQ(caller_.NodeNumber, 1);
  EXPECT_EQ(caller_.LocalDisplay, -1);
  EXPECT_EQ(caller_.PrinterOn, 0);
  EXPECT_EQ(caller_.FullName, "JOHN DOE");
  EXPECT_EQ(caller_.SecurityLevel, 100);
  // The slashes become dashes. The edge cases fit this rule: take the first two characters, then
  // characters 4 and 5, then the last two. So "1/5" gives "1/", nothing and "/5", which makes
  // "1/--/5".
  EXPECT_EQ(caller_.LastDateOn, "01-15-93");
  EXPECT_EQ(caller_.MinutesLeft, 45);
  EXPECT_EQ(caller_.ColorOn, -1);
  EXPECT_EQ(caller_.IsSysop, 0);
  EXPECT_EQ(caller_.ErrorCorrected, 1);
  EXPECT_EQ(caller_.LogonMinute, 14 * 60 + 35);
  EXPECT_EQ(caller_.DownloadKB, -512);
}

TEST_F(DoorSys, WritesBackWhatItReadWithTheMinutesNowLeft) {
  Lines expected = kBoardFile;
  expected[16] = "01-15-93";
  expected[18] = "35";
  // Boards write CR LF or LF alone; the door always writes CR LF.
  for (const std::string end : {"\r\n", "\n"}) {
    CallerInfo caller = file.Read(JoinLines(kBoardFile, end));
    caller.TimeLeft = 35;  // 45 at entry, 10 spent in the door
    PutDoorSys(caller);
    EXPECT_EQ(file.Contents(), JoinLines(expected));
  }
  // Rewritten under the name it already had.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.dir.path()), {}), 1);
}

TEST_F(DoorSys, LineEdgeCases) {
  struct Case {
    int line;
    std::string text;
    std::function<void(const CallerInfo&)> check;
  } cases[] = {
      {1, "COM2:",
       [](const CallerInfo& c) {
         EXPECT_EQ(c.ComPort, 2);
         EXPECT_EQ(c.BaudRate, "19200");
       }},
      {1, "COM2",
       [](const CallerInfo& c) {
         // Without the colon the port is not recognised, and the call is taken as local, the same
         // as COM0.
         EXPECT_EQ(c.ComPort, 0);
         EXPECT_EQ(c.BaudRate, "LOCAL");
       }},
      {1, "COM0:",
       [](const CallerInfo& c) {
         // Port 0 also counts as local, even with the colon.
         EXPECT_EQ(c.ComPort, 0);
         EXPECT_EQ(c.BaudRate, "LOCAL");
       }},
      {6, "y", [](const CallerInfo& c) { EXPECT_EQ(c.LocalDisplay, 0); }},
      {20, "gr", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {20, "NG", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {26, "1", [](const CallerInfo& c) { EXPECT_EQ(c.IsSysop, 1); }},
      {10, "  JANE ROE  ",
       [](const CallerInfo& c) { EXPECT_EQ(c.FullName, "JANE ROE"); }},
      {15, "99999",
       [](const CallerInfo& c) { EXPECT_EQ(c.SecurityLevel, 99999); }},
      {17, "1/5",
       [](const CallerInfo& c) { EXPECT_EQ(c.LastDateOn, "1/--/5"); }},
      {17, "", [](const CallerInfo& c) { EXPECT_EQ(c.LastDateOn, "--"); }},
      {44, "9:05", [](const CallerInfo& c) { EXPECT_EQ(c.LogonMinute, 545); }},
      {44, "", [](const CallerInfo& c) { EXPECT_EQ(c.LogonMinute, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " \"" + c.text + "\"");
    c.check(file.Read(JoinLines(WithLines(kBoardFile, {{c.line, c.text}}))));
  }
}

TEST_F(DoorSys, ANumberOutOfItsFieldsRangeIsAnOverflow) {
  try {
    file.Read(JoinLines(WithLines(kBoardFile, {{4, "40000"}})));
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrOverflow);
    EXPECT_NE(error.detail().find("line 4"), std::string::npos);
    EXPECT_NE(error.detail().find("40000"), std::string::npos);
  }
}

// Boards write values here that no 16-bit field holds (one documents line 46
// as always 32768); the door only carries them, so they must come back whole.
TEST_F(DoorSys, NumbersOnlyCarriedBackSurviveWhateverTheirSize) {
  const Lines lines = WithLines(
      kBoardFile, {{46, "32768"}, {48, "5000000000"}, {52, "-40000"}});
  const std::string back = file.RoundTrip(JoinLines(lines) + "\r\n");
  // The CR LF on both sides makes each search match a whole line, not part of a longer number.
  EXPECT_NE(back.find("\r\n32768\r\n"), std::string::npos);
  EXPECT_NE(back.find("\r\n5000000000\r\n"), std::string::npos);
  EXPECT_NE(back.find("\r\n-40000\r\n"), std::string::npos);
}

TEST_F(DoorSys, ShortFiles) {
  try {
    // Seven bytes is below the minimum size, so the read fails with DropFileTooShort carrying the
    // path and a three-second pause.
    file.Read("COM1:\r\n");  // 7 bytes
    ADD_FAILURE() << "no error";
  } catch (const DropFileTooShort& error) {
    EXPECT_EQ(error.path, file.Path());
    EXPECT_EQ(error.pause_seconds, 3);
  }

  // These 13 bytes give Input Past End, not a too-short error.
  EXPECT_EQ(file.ErrorReading("COM1:\r\n2400\r\n"), kErrInputPastEnd);
  Lines lines = kBoardFile;
  lines.pop_back();
  // All 52 lines are required: with 51 the read fails the same way.
  EXPECT_EQ(file.ErrorReading(JoinLines(lines)), kErrInputPastEnd);
  // Without a line end the 52nd line still counts.
  std::string whole = JoinLines(kBoardFile);
  EXPECT_EQ(file.ErrorReading(whole.substr(0, whole.size() - 2)), 0);

  fs::remove(file.dir / "door.sys");
  // Once the file is removed, reading the same path reports File Not Found.
  EXPECT_EQ(file.ErrorReadingFrom(file.Path()), kErrFileNotFound);
}

TEST_F(DoorSys, BinaryGarbageGivesAnOrderlyErrorOrReadsAsText) {
  // A fixed seed keeps the bytes the same on every run, and the sizes run from a dozen bytes to
  // well past 65535.
  std::mt19937 random(1993);
  for (std::size_t size : {12, 100, 4096, 70000, 300000}) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    // Reading as text or a run-time error are both fine; anything else (a
    // crash, another exception) fails the test.
    file.ErrorReading(bytes);
  }
  // One endless line stops at the line cap instead of filling memory.
  EXPECT_EQ(file.ErrorReading(std::string(200000, 'A')), kErrOutOfStringSpace);
}

TEST_F(DoorSys, UserinfoOverridesAndOnlyDoorSysIsWrittenBack) {
  file.Put(JoinLines(kBoardFile));
  const std::string userinfo =
      JoinLines({" JANE ROE ", "2400", "x", "ANSI", "Y", "09:15:30", "x", "30",
                 "", "", "", "", "", "", "JR"});
  file.dir.Write("userinfo.dat", userinfo);

  GetDoorSys(caller_);
  caller_.DropFilePath = file.dir / "USERINFO.DAT";
  // GetUserinfo runs after GetDoorSys on the same record and overrides only some fields; the rest
  // keep their DOOR.SYS values.
  GetUserinfo(caller_);
  EXPECT_EQ(caller_.DropFileType, kUserinfoDat);
  EXPECT_EQ(caller_.FullName, "JANE ROE");
  EXPECT_EQ(caller_.BaudRate, "2400");
  EXPECT_EQ(caller_.AnsiNgText, "ANSI");
  EXPECT_EQ(caller_.ErrorCorrected, 1);
  EXPECT_EQ(caller_.LogonTime, "09:15");
  EXPECT_EQ(caller_.LogonMinute, 9 * 60 + 15);
  EXPECT_EQ(caller_.MinutesLeft, 30);
  EXPECT_EQ(caller_.Alias, "JR");

  caller_.DropFilePath = file.Path();
  caller_.TimeLeft = 30;
  PutDoorSys(caller_);
  Lines expected = kBoardFile;
  expected[9] = "JANE ROE";
  expected[16] = "01-15-93";
  expected[18] = "30";
  expected[35] = "JR";
  expected[38] = "ANSI";
  expected[43] = "09:15";
  EXPECT_EQ(file.Contents(), JoinLines(expected));
  EXPECT_EQ(file.dir.Read("userinfo.dat"), userinfo);
}

TEST_F(DoorSys, MissingUserinfoLinesCountAsEmpty) {
  file.Put(JoinLines(kBoardFile));
  // An empty USERINFO.DAT still overrides: each field checked below becomes empty or zero instead
  // of keeping the DOOR.SYS value.
  file.dir.Write("userinfo.dat", "");
  GetDoorSys(caller_);
  caller_.DropFilePath = file.dir / "USERINFO.DAT";
  GetUserinfo(caller_);
  EXPECT_EQ(caller_.FullName, "");
  EXPECT_EQ(caller_.BaudRate, "");
  EXPECT_EQ(caller_.ErrorCorrected, 0);
  EXPECT_EQ(caller_.LogonMinute, 0);
  EXPECT_EQ(caller_.MinutesLeft, 0);
  EXPECT_EQ(caller_.Alias, "");
}

}  // namespace
}  // namespace telvo
