/*
 * Tests InitDoor by writing a configuration file and drop files into a temporary directory,
 * running start-up on a TestDoor and checking the caller record, opened ports, line state and
 * screen contents. Each run either returns normally or ends through DoorEnd, whose status the
 * fixture reports. Other exceptions reach the tests that expect trapped run-time errors.
 */
#include "framework/init_door.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "errors/door_end.h"
#include "errors/run_time_error.h"
#include "platform/charset_line.h"
#include "platform/telnet_line.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using testing::CrLfLines;
using testing::JoinCrLf;
using testing::SampleDoorSys;

class InitDoorTest : public ::testing::Test {
 protected:
  // Entering the directory lets the bare file names in the configuration and arguments resolve to
  // the files written here.
  void SetUp() override { dir.Enter(); }

  void Configure(const std::string& drop_file_line) {
    // Eight lines: the drop file, a padded board name, the sysop's two names, and four lines left
    // over for whatever reads the configuration after start-up.
    dir.Write("telvo.cfg", CrLfLines({drop_file_line, "  The Board  ", "Bob",
                                      "Sysop", "TXT", "503", "206", "360"}));
    // The argument is upper case while the file was written lower case; the tests rely on it being
    // found anyway.
    call.door.arguments = "TELVO.CFG";
  }

  // Runs start-up and returns the exit status if it ended the call.
  std::optional<int> Start() {
    // Only DoorEnd is caught; a RunTimeError or any other exception passes through to the test.
    try {
      InitDoor(call.door);
      return std::nullopt;
    } catch (const DoorEnd& end) {
      return end.status;
    }
  }

  testing::TempDir dir;
  testing::TestDoor call;
};

TEST_F(InitDoorTest, RemoteDoorSysCallOpensTheNamedPort) {
  std::vector<std::string> lines = SampleDoorSys();
  // The first DOOR.SYS line names the port, so "COM2:" should make port 2 the one opened.
  lines[0] = "COM2:";
  dir.Write("door.sys", JoinCrLf(lines));
  Configure("door.sys");
  call.door.arguments = "TELVO.CFG /5";

  ASSERT_EQ(Start(), std::nullopt);
  const CallerInfo& caller = call.door.caller;
  EXPECT_EQ(caller.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(caller.DropFileType, kDoorSys);
  EXPECT_EQ(call.door.BbsName, "The Board");
  EXPECT_EQ(call.door.SysopName, "Bob Sysop");
  EXPECT_EQ(caller.FirstName, "JOHN");
  EXPECT_EQ(caller.LocalMode, 0);
  EXPECT_EQ(caller.ComIrq, 5);
  EXPECT_EQ(call.opened_ports, std::vector<int>{2});
  ASSERT_NE(call.last_line, nullptr);
  EXPECT_EQ(call.last_line->opens(), 1);
  EXPECT_TRUE(call.last_line->CarrierWatchArmed());
  // The time left is known at once, even before any status line is drawn.
  EXPECT_EQ(caller.TimeLeft, 45);
  // The caller's screen was cleared; whether it knows ANSI is not asked yet.
  EXPECT_EQ(call.last_line->sent(), "\f");
}

TEST_F(InitDoorTest, BoardMarkersAreExpandedAndTheConfigurationStaysOpen) {
  ASSERT_EQ(mkdir((dir / "pcb").c_str(), 0755), 0);
  std::vector<std::string> lines = SampleDoorSys();
  // The test expects a COM0 DOOR.SYS to give a local call that opens no port.
  lines[0] = "COM0:";
  // A one-word caller name, so no first name can be split off.
  lines[9] = "CHER";
  // The file is written with mixed case, while the expected path ends in upper-case DOOR.SYS.
  dir.Write("pcb/Door.Sys", JoinCrLf(lines));
  call.environment = {{"PCBDRIVE", dir.path()}, {"PCBDIR", "/pcb"}};
  // Lower-case and upper-case markers side by side: both must expand, giving the directory path
  // followed by "/pcb/DOOR.SYS".
  Configure("%pcbdrive%%PCBDIR%/door.sys");

  ASSERT_EQ(Start(), std::nullopt);
  EXPECT_EQ(call.door.caller.DropFilePath, dir.path() + "/pcb/DOOR.SYS");
  EXPECT_EQ(call.door.caller.LocalMode, 1);
  EXPECT_EQ(call.door.caller.FirstName, "");
  EXPECT_TRUE(call.opened_ports.empty());
  // Start-up consumed exactly four configuration lines, so the fifth, "TXT", is still the next one
  // read.
  EXPECT_EQ(call.door.configuration.ReadLine(), "TXT");
}

TEST_F(InitDoorTest, UserinfoReadsTheDoorSysBesideIt) {
  dir.Write("DOOR.SYS", JoinCrLf(SampleDoorSys()));
  // Name, baud "LOCAL" and minutes left "30" are the lines the checks below depend on.
  dir.Write("USERINFO.DAT", CrLfLines({"MARY ANN SMITH", "LOCAL", "", "Y", "N",
                                       "13:05", "", "30"}));
  Configure("userinfo.dat");

  ASSERT_EQ(Start(), std::nullopt);
  const CallerInfo& caller = call.door.caller;
  EXPECT_EQ(caller.DropFileType, kUserinfoDat);
  EXPECT_EQ(caller.DropFilePath, "USERINFO.DAT");
  EXPECT_EQ(caller.FullName, "MARY ANN SMITH");
  EXPECT_EQ(caller.FirstName, "MARY");
  EXPECT_EQ(caller.MinutesLeft, 30);
  EXPECT_EQ(caller.LocalMode, 1);
}

TEST_F(InitDoorTest, Door32SysDescriptorChoosesTheLineUnlessTelvoCom1Does) {
  int pair[2];
  // A connected socket pair stands in for the connection the board hands down; pair[0] is the
  // descriptor written into DOOR32.SYS.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  const std::string handed = std::to_string(pair[0]);
  struct Case {
    std::string comm_type, handle, telvo_com1;
    int local_mode;
    bool telnet_on_pair, recording_line;
  } cases[] = {
      {"2", handed, "", 0, true, false},
      {"2", handed, "fd:0", 0, false, true},
      {"0", "-1", "", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comm_type + " " + c.handle + " " + c.telvo_com1);
    // A fresh TestDoor per case, so a line installed by one case cannot satisfy the Installed()
    // test in the next.
    testing::TestDoor door;
    if (!c.telvo_com1.empty())
      door.environment = {{"TELVO_COM1", c.telvo_com1}};
    dir.Write("door32.sys",
              CrLfLines({c.comm_type, c.handle, "38400", "Board", "12",
                         "Ann Lee", "ANN", "20", "30", "1", "2"}));
    // Only the four framework lines: DOOR32.SYS needs no extra configuration lines.
    dir.Write("telvo.cfg", CrLfLines({"DOOR32.SYS", "Board", "Bob", "Sysop"}));
    door.door.arguments = "TELVO.CFG";
    InitDoor(door.door);
    EXPECT_EQ(door.door.caller.DropFileType, kDoor32Sys);
    EXPECT_EQ(door.door.caller.LocalMode, c.local_mode);
    // The line is reached through the layer that translates the caller's
    // character set.
    auto* charset = dynamic_cast<CharsetLine*>(door.door.line().get());
    // The telnet layer is looked for only inside the character-set layer; a line of any other
    // shape counts as no telnet line.
    auto* telnet =
        charset ? dynamic_cast<TelnetLine*>(&charset->inner()) : nullptr;
    EXPECT_EQ(telnet != nullptr, c.telnet_on_pair);
    if (telnet) {
      EXPECT_EQ(telnet->read_fd(), pair[0]);
    }
    EXPECT_EQ(door.opened_ports,
              c.recording_line ? std::vector<int>{1} : std::vector<int>{});
    // Releasing the line here, before the test closes both socket ends after the loop.
    door.door.ReleaseLine();
  }
  close(pair[0]);
  close(pair[1]);
}

TEST_F(InitDoorTest, UnknownDropFileIsAConfigurationError) {
  // A DORINFO name with a two-digit number falls outside the recognised families here and gets the
  // configuration message.
  Configure("C:\\BBS\\DORINFO12.DEF");
  EXPECT_EQ(Start(), 0);
  std::string screen;
  for (int row = 1; row <= 23; ++row) screen += call.Row(row) + "\n";
  EXPECT_NE(screen.find(
                "Configuration error!  You must specify the path to one of the "
                "following:"),
            std::string::npos);
  EXPECT_NE(
      screen.find(
          "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,"),
      std::string::npos);
  EXPECT_NE(screen.find("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, or GTUSER.BBS"),
            std::string::npos);
  // The fake clock shows that exactly the two-second delay passed before the call ended.
  EXPECT_EQ(call.clock.waited(), std::chrono::seconds(2));
}

TEST_F(InitDoorTest, NoConfigurationFileNamedShowsTheBigError) {
  call.door.arguments = "";
  EXPECT_EQ(Start(), 0);
  // "ERROR!" in 8x8 letters of full blocks from row 8, column 20.
  int blocks = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (call.console.CellAt(row, col).ch != 219) continue;
      ++blocks;
      // Six letters 8 cells wide span columns 20 to 67, and 8 rows from row 8 reach row 15.
      EXPECT_TRUE(row >= 8 && row <= 15 && col >= 20 && col <= 67)
          << row << "," << col;
      EXPECT_EQ(call.console.CellAt(row, col).attr, 12);
    }
  }
  EXPECT_GT(blocks, 40);
  // Column 20 is index 19; the message is 41 characters long.
  EXPECT_EQ(call.Row(20).substr(19, 41),
            "No Configuration file has been specified!");
}

TEST_F(InitDoorTest, ConfigurationFaultsGoToTheFrameworkTrap) {
  call.door.arguments = "MISSING.CFG";
  try {
    InitDoor(call.door);
    FAIL() << "start-up went on without its configuration";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrFileNotFound);
    EXPECT_EQ(error.trap(), ErrorTrap::kFramework);
  }

  // The same door is reused after the first failure, and the shortened file stops one line before
  // the sysop's last name.
  dir.Write("short.cfg", CrLfLines({"DOOR.SYS", "Board", "Bob"}));
  call.door.arguments = "SHORT.CFG";
  try {
    InitDoor(call.door);
    FAIL() << "start-up went on with three configuration lines";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrInputPastEnd);
    EXPECT_EQ(error.trap(), ErrorTrap::kFramework);
  }
}

TEST_F(InitDoorTest, DropFileFaultsGoToTheReporterUntouched) {
  std::vector<std::string> lines = SampleDoorSys();
  // Node number overflow comes from the drop file reader, which tags it for the reporter trap
  // rather than the framework one.
  lines[3] = "99999";  // node number beyond 16 bits
  const std::string original = JoinCrLf(lines);
  dir.Write("DOOR.SYS", original);
  Configure("DOOR.SYS");
  try {
    InitDoor(call.door);
    FAIL();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrOverflow);
    EXPECT_EQ(error.trap(), ErrorTrap::kReporter);
  }
  // The failed read leaves the drop file byte for byte as it was.
  EXPECT_EQ(dir.Read("DOOR.SYS"), original);
}

}  // namespace
}  // namespace telvo
