// Starting the door as a board does, and the ways start-up can fail.

#include <gtest/gtest.h>

#include <regex>

#include "door_process.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::CrLfLines;
using telvo::testing::JoinCrLf;
using telvo::testing::SampleDoorSys;

// U+2588 FULL BLOCK in UTF-8, the glyph the big letters are drawn with on the console.
constexpr std::string_view kFullBlock = "\u2588";

class StartupTest : public ::testing::Test {
 protected:
  // The drop-file path goes on the configuration's first line; the rest is a fixed board setup.
  void Configure(const std::string& drop_file) {
    node.Write("TELVO.CFG", CrLfLines({drop_file, "Test Board", "Bob", "Sysop",
                                       "TXT", "503", "206", "360"}));
  }
  // The big letters start on row 8 and stay within their 8 rows.
  static bool BigLettersOnRows8To15(const TerminalScreen& screen) {
    for (int row = 1; row <= 25; ++row) {
      bool blocks = screen.Row(row).find(kFullBlock) != std::string::npos;
      // Row 8 must have a block and no row outside 8 to 15 may, so a banner shifted by one row
      // fails.
      if (row == 8 && !blocks) return false;
      if (blocks && (row < 8 || row > 15)) return false;
    }
    return true;
  }

  telvo::testing::TempDir node;
};

TEST_F(StartupTest, WithoutAConfigurationFileNamed) {
  // No arguments at all and no caller line: a local start without a configuration name.
  DoorProcess door(node.path(),
                   {.arguments = {}, .environment = {}, .caller_line = false});
  ASSERT_TRUE(door.ConsoleShows("No Configuration file has been specified!"));
  EXPECT_TRUE(BigLettersOnRows8To15(door.console_screen()))
      << door.console_screen().Text();
  // Zero-based 19: the message starts in the twentieth column of row 20.
  EXPECT_EQ(door.console_screen().Row(20).find("No Configuration"), 19u);
  door.SysopTypes(" ");  // a local key cuts the pause short
  EXPECT_EQ(door.WaitForExit(), 0);
}

TEST_F(StartupTest, UnknownDropFileIsAConfigurationError) {
  Configure("/bbs/node1/EXITINFO.BBS");
  DoorProcess door(node.path(),
                   {.arguments = {"TELVO.CFG"}, .environment = {}});
  ASSERT_TRUE(
      door.ConsoleShows("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, or GTUSER.BBS"));
  EXPECT_TRUE(
      door.console_screen().Shows("Configuration error!  You must specify the "
                                  "path to one of the following:"));
  EXPECT_TRUE(door.console_screen().Shows(
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,"));
  EXPECT_EQ(door.WaitForExit(), 0);
  // Start-up errors go to the console only; the caller's line stays silent.
  EXPECT_EQ(door.caller_bytes(), "");
}

TEST_F(StartupTest, MissingConfigurationFileTakesTheFrameworkErrorPath) {
  DoorProcess door(node.path(),
                   {.arguments = {"missing.cfg"}, .environment = {}});
  // The space is typed only once the banner is up, and the error message follows it.
  ASSERT_TRUE(door.PumpUntil(
      [&] { return BigLettersOnRows8To15(door.console_screen()); }));
  door.SysopTypes(" ");
  ASSERT_TRUE(door.ConsoleShows("File not found  Aborting......."));
  EXPECT_EQ(door.WaitForExit(), 0);
  const std::string log = node.Read("HINGEX.ERR");
  // regex_match must cover the whole log: a single CRLF-ended line, with any date and time.
  EXPECT_TRUE(std::regex_match(
      log,
      std::regex(
          R"(Hingeway: ERROR #  53  in Line 0  ON \d\d-\d\d-\d{4} AT \d\d:\d\d:\d\d\r\n)")))
      << log;
}

TEST_F(StartupTest, BadDropFilesEndTheCallAndStayAsTheyWere) {
  std::vector<std::string> overflowing = SampleDoorSys();
  overflowing[20] = "123456789012345678901234567890";  // page length
  std::string garbage;
  // A fixed formula, so every run feeds the same 3000 bytes.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  const std::string long_line = std::string(70 * 1024, 'x') + "\r\n";
  struct Case {
    const char* name;
    std::string contents;
    const char* message;
  } cases[] = {
      {"overflow", JoinCrLf(overflowing), "Overflow"},
      {"garbage", garbage, "Aborting"},
      {"long line", long_line, "Out of String Space"},
      {"too few lines", CrLfLines({"COM1:", "2400", "8"}), "Input Past End"},
      {"too short", "COM1:\r\n", "Error reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites DOOR.SYS and the configuration. The check after exit compares the file
    // byte for byte, so a door that rewrote a bad drop file fails.
    node.Write("DOOR.SYS", c.contents);
    Configure("DOOR.SYS");
    DoorProcess door(node.path(),
                     {.arguments = {"TELVO.CFG"}, .environment = {}});
    EXPECT_TRUE(door.ConsoleShows(c.message));
    door.SysopTypes(" ");
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(node.Read("DOOR.SYS"), c.contents);
    EXPECT_EQ(door.caller_bytes(), "");
  }
}

TEST_F(StartupTest, RemoteCallAsksTheTerminalAboutAnsi) {
  node.Write("DOOR.SYS", JoinCrLf(SampleDoorSys()));
  node.Write("TELVO.CFG", CrLfLines({"door.sys", "Test Board", "Bob", "Sysop",
                                     "TXT", "503", "206", "360"}));
  std::vector<std::string> door_sys = SampleDoorSys();
  // COM2 matches caller_port 2 below, making this a remote call.
  door_sys[0] = "COM2:";
  node.Write("DOOR.SYS", JoinCrLf(door_sys));

  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "terminal answers" : "terminal stays silent");
    DoorProcess door(node.path(), {.arguments = {"TELVO.CFG"},
                                   .environment = {},
                                   .caller_line = true,
                                   .caller_port = 2,
                                   .console = true,
                                   .answer_ansi_probe = answers});
    // The screen is cleared (a form feed: ANSI is not known yet), then the
    // probe.
    ASSERT_TRUE(
        door.PumpUntil([&] { return door.caller_bytes().size() >= 6; }));
    // Six bytes: a form feed, a space, then ESC [ 6 n, the ANSI request for the cursor position.
    EXPECT_EQ(door.caller_bytes().substr(0, 6), "\f \x1b[6n");
    // An ANSI caller gets positioned text from then on; a silent one plain
    // text.
    static const std::regex kPositioned("\x1b\\[\\d+;\\d+f");
    // Looks past the probe only, for a row;column cursor move ending in f.
    bool positioned = door.PumpUntil(
        [&] {
          return std::regex_search(door.caller_bytes().substr(6), kPositioned);
        },
        5000);
    // Positioned output must appear when the terminal answers and stay absent when it does not.
    EXPECT_EQ(positioned, answers);
    door.CallerHangsUp();
    EXPECT_EQ(door.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace telvo::e2e
