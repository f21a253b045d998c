#include "dropfiles/door32_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "testing/door_sys_fixture.h"
#include "testing/node_drop_file.h"

namespace telvo {
namespace {

using testing::JoinCrLf;

// Year 2026, month 3, day 7, 09:05, which the checks expect as "03-07-26" and "09:05".
const LocalTime kNow{2026, 3, 7, 9, 5, 0};

// A DOOR32.SYS as a board writes it for a telnet caller (index 0 is line 1).
std::vector<std::string> SampleDoor32Sys() {
  return {"2",  "7",          "115200", "Harbor Light 2.0",
          "1",  "Jane Q Doe", "JANEQ",  "100",
          "58", "1",          "3"};
}

// The door never writes DOOR32.SYS back.
class Door32SysTest : public ::testing::Test {
 protected:
  testing::NodeDropFile file{
      "DOOR32.SYS", [](CallerInfo& caller) { GetDoor32Sys(caller, kNow); }};
};

TEST_F(Door32SysTest, ReadsEveryItemOfATelnetCall) {
  std::string text = JoinCrLf(SampleDoor32Sys());
  for (bool lf_only : {false, true}) {
    SCOPED_TRACE(lf_only);
    // The second pass strips the CRs from the same text, which tests LF-only files.
    if (lf_only) std::erase(text, '\r');
    const CallerInfo caller = file.Read(text);
    EXPECT_EQ(caller.DropFileType, kDoor32Sys);
    EXPECT_EQ(caller.CommType, kCommTelnet);
    EXPECT_EQ(caller.CommHandle, 7);
    EXPECT_EQ(caller.ComPort, 1);
    EXPECT_EQ(caller.ComPortName, "COM1");
    EXPECT_EQ(caller.BaudRate, "115200");
    EXPECT_EQ(caller.DropBbsName, "Harbor Light 2.0");
    EXPECT_EQ(caller.UserRecordNumber, 1);
    // The sample's user record is 1, so the caller reads as the sysop.
    EXPECT_EQ(caller.IsSysop, 1);
    EXPECT_EQ(caller.FullName, "Jane Q Doe");
    EXPECT_EQ(caller.Alias, "JANEQ");
    EXPECT_EQ(caller.SecurityLevel, 100);
    EXPECT_EQ(caller.MinutesLeft, 58);
    EXPECT_EQ(caller.ColorOn, -1);
    EXPECT_EQ(caller.NodeNumber, 3);
    EXPECT_EQ(caller.LocalDisplay, -1);
    // The file has no logon time: the call starts now.
    EXPECT_EQ(caller.LogonTime, "09:05");
    EXPECT_EQ(caller.LogonMinute, 9 * 60 + 5);
    EXPECT_EQ(caller.LastDateOn, "03-07-26");
  }
}

// Type 3 is a type the door does not know, so the call is local, yet its handle is still read.
// Blanks around items are ignored, emulation 0 turns colour off, and a node of 0 becomes 1.
TEST_F(Door32SysTest, CommTypeDecidesLocalOrRemoteAndEmulationTheColour) {
  struct Case {
    std::string comm_type, handle, emulation, node;
    bool remote;
    std::int32_t handle_read;
    std::int16_t colour, node_read;
  } cases[] = {
      {"2", "5", "1", "1", true, 5, -1, 1},
      {"2", "-1", "2", "4", true, -1, -1, 4},       // a stdio door
      {"0", "-1", "0", "0", false, -1, 0, 1},       // the sysop's own logon
      {"1", "9", "4", "2", true, 9, -1, 2},         // a serial port
      {" 2 ", " 6 ", " 0 ", " 2 ", true, 6, 0, 2},  // blanks around items
      {"3", "5", "1", "1", false, 5, -1, 1},        // a type the door knows not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comm_type + "/" + c.handle);
    std::vector<std::string> lines = SampleDoor32Sys();
    lines[0] = c.comm_type;
    lines[1] = c.handle;
    // Record 12 is used so that no case reads as the sysop.
    lines[4] = "12";
    lines[9] = c.emulation;
    lines[10] = c.node;
    const CallerInfo caller = file.Read(JoinCrLf(lines));
    EXPECT_EQ(caller.BaudRate, c.remote ? "115200" : "LOCAL");
    EXPECT_EQ(caller.ComPort, c.remote ? 1 : 0);
    EXPECT_EQ(caller.CommHandle, c.handle_read);
    EXPECT_EQ(caller.ColorOn, c.colour);
    EXPECT_EQ(caller.NodeNumber, c.node_read);
    EXPECT_EQ(caller.IsSysop, 0);
  }
}

TEST_F(Door32SysTest, ShortFileOrBadNumberIsARunTimeErrorNamingTheFile) {
  std::vector<std::string> short_file = SampleDoor32Sys();
  // Ten lines, one short of a DOOR32.SYS.
  short_file.pop_back();
  std::vector<std::string> big_minutes = SampleDoor32Sys();
  // 40000 minutes exceeds the 16-bit field.
  big_minutes[8] = "40000";
  struct Case {
    std::string text;
    std::int16_t error;
  } cases[] = {
      {JoinCrLf(short_file), kErrInputPastEnd},
      {JoinCrLf(big_minutes), kErrOverflow},
  };
  for (const Case& c : cases) {
    try {
      file.Read(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.error);
      // The message names the file by its resolved path, which here is in small letters.
      EXPECT_NE(error.detail().find("door32.sys"), std::string::npos)
          << error.detail();
    }
  }
  // A path in a node directory that holds no file.
  EXPECT_EQ(file.ErrorReadingFrom(file.dir / "NODE9/DOOR32.SYS"),
            kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
