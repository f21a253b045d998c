// Calls started from a BBSDEV.DRP: on standard input and output, on a socket
// the board hands down, at the sysop's keyboard; a logoff time already past;
// and the damaged files on which the call ends before the caller sees
// anything.

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "demo_node.h"
#include "door_process.h"
#include "status_line_reading.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::CrLfLines;
using telvo::testing::JoinCrLf;

constexpr std::string_view kPause = "Press <ENTER> to Continue";
constexpr std::string_view kChoice = "Your Choice?";

// A BBSDEV.DRP for Ann Lee on socket 3 with a UTF-8 terminal, level 40 on
// node 3 and no logoff time, with the lines given (by number) changed.
std::string DrpText(const std::map<int, std::string>& changed = {}) {
  std::vector<std::string> lines = {
      "1.0", "socket", "3",     "Ann Lee",    "u-7f3a",
      "80",  "25",     "Y",     "N",          "",
      "",    "UTF-8",  "en-US", "Harbor 3.1", "Harbor Light",
      "Bob", "40",     "3",     "Y"};
  for (const auto& [line, value] : changed) lines[line - 1] = value;
  return JoinCrLf(lines);
}

// The UTC time `seconds` from now as the file writes it.
std::string UtcIn(std::time_t seconds) {
  const std::time_t at = std::time(nullptr) + seconds;
  std::tm parts{};
  gmtime_r(&at, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// What the sysop's status line says of the caller.
struct Shown {
  std::string who, charset, level;
  int time_left = 0;
};

std::optional<Shown> ReadStatus(const TerminalScreen& console) {
  std::string row24 = console.Row(24), row25 = console.Row(25);
  const std::optional<StatusTimes> times = ReadStatusTimes(console);
  if (!times || row24.find("Telvo") == std::string::npos) return std::nullopt;
  row24.resize(80, ' ');
  row25.resize(80, ' ');
  return Shown{row24.substr(0, row24.find("  ")), row24.substr(63, 5),
               row25.substr(14, row25.find(' ', 14) - 14), times->time_left};
}

class BbsdevDrpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoFiles(node);
    Configure("BBSDEV.DRP");
  }

  void Configure(const std::string& drop_file) {
    node.Write("TELVO.CFG", CrLfLines({drop_file, "Test Board", "Bob", "Sysop",
                                       "TXT", "503", "206", "360"}));
  }

  // The caller on the socket pair's descriptor 3, TELVO_COM1 unset.
  static DoorOptions OnSocket() {
    return {.arguments = {"TELVO.CFG"},
            .environment = {{"TZ", "UTC0"}},
            .caller_line_value = ""};
  }

  // Enter after each text, as a caller goes from the first screen to the
  // menu.
  static void ToMenu(DoorProcess& door, TerminalScreen& screen,
                     const std::vector<std::string_view>& screens, bool sysop) {
    for (std::string_view text : screens) {
      ASSERT_TRUE(door.PumpUntil([&] { return screen.Shows(text); }))
          << screen.Text();
      ASSERT_TRUE(door.PumpUntil([&] { return screen.Shows(kPause); }));
      sysop ? door.SysopTypes("\r") : door.CallerTypes("\r");
    }
    ASSERT_TRUE(door.PumpUntil([&] { return screen.Shows(kChoice); }))
        << screen.Text();
  }

  static Shown StatusOf(DoorProcess& door) {
    std::optional<Shown> shown;
    EXPECT_TRUE(door.PumpUntil([&] {
      return (shown = ReadStatus(door.console_screen())).has_value();
    })) << door.console_screen().Text();
    return shown.value_or(Shown{});
  }

  telvo::testing::TempDir node;
};

TEST_F(BbsdevDrpTest, StdioAndSocketCallsShowTheCallerAndUseTheNamedSet) {
  const struct {
    const char* what;
    std::map<int, std::string> changed;
    bool ansi, on_stdio, named_by_environment;
    Reads reads;
    std::string who, charset, level;
    int minutes;  // at the start; a minute may turn before the status shows
  } cases[] = {
      {"stdio, UTF-8, logoff in 90 minutes",
       {{2, "stdio"}, {3, ""}, {11, UtcIn(90 * 60 + 30)}},
       true,
       true,
       true,
       Reads::kUtf8,
       "3 (STDIO) Ann Lee",
       "UTF-8",
       "Sec(0)=40",
       90},
      {"socket, CP437, the sysop, no logoff time",
       {{4, "Bob"}, {8, "N"}, {12, "ibm437"}, {17, "sysop"}, {18, "7"}},
       false,
       false,
       false,
       Reads::kCp437,
       "7 (SOCKET) Bob",
       "CP437",
       "Sec(0)=255",
       1440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoorOptions options = OnSocket();
    options.caller_on_stdio = c.on_stdio;
    options.caller_reads = c.reads;
    if (c.named_by_environment) {
      // Line 1 names a file that is not there: the board's variable wins.
      Configure("/BBS/TEMP/NODE3/BBSDEV.DRP");
      std::filesystem::create_directory(node / "temp");
      node.Write("temp/bbsdev.drp", DrpText(c.changed));
      options.environment["BBSDEV_DRP"] = node / "temp/bbsdev.drp";
    } else {
      Configure("BBSDEV.DRP");
      node.Write("BBSDEV.DRP", DrpText(c.changed));
    }
    const std::string before = DrpText(c.changed);
    DoorProcess door(node.path(), options);
    TerminalScreen& screen = door.caller_screen();
    if (c.ansi) {
      ToMenu(door, screen, {"Online Faxing Provided By:", "IMPORTANT NOTICE"},
             false);
    } else {
      ToMenu(door, screen,
             {"requires ANSI.SYS compatibility",
              "Online Faxing Provided By:", "IMPORTANT NOTICE"},
             false);
    }
    const Shown shown = StatusOf(door);
    EXPECT_EQ(shown.who, c.who);
    EXPECT_EQ(shown.charset, c.charset);
    EXPECT_EQ(shown.level, c.level);
    EXPECT_TRUE(shown.time_left == c.minutes ||
                shown.time_left == c.minutes - 1)
        << shown.time_left;
    // A file that says no ANSI is taken at its word: the terminal is not
    // asked where its cursor is.
    EXPECT_EQ(door.caller_bytes().find("\x1b[6n") != std::string::npos, c.ansi);
    // The menu's lines reached the terminal in the set the file named.
    EXPECT_TRUE(screen.Shows("Telvo Menu")) << screen.Text();

    if (c.level == "Sec(0)=255") {
      door.CallerTypes("*");
      EXPECT_TRUE(door.CallerSees("Telvo Sysop Menu"));
      door.Signal(SIGTERM);
    } else {
      door.CallerTypes("q");
      EXPECT_TRUE(door.CallerSees("Thank you for using Telvo"));
    }
    EXPECT_EQ(door.WaitForExit(), 0);
    // Nothing goes back: the format has no write-back.
    const std::string path =
        c.named_by_environment ? "temp/bbsdev.drp" : "BBSDEV.DRP";
    EXPECT_EQ(node.Read(path), before);
  }
}

TEST_F(BbsdevDrpTest, ALocalCallIsAtTheSysopsKeyboard) {
  node.Write("BBSDEV.DRP", DrpText({{2, "local"}, {3, ""}, {18, "5"}}));
  DoorProcess door(node.path(), OnSocket());
  ToMenu(door, door.console_screen(),
         {"Online Faxing Provided By:", "IMPORTANT NOTICE"}, true);
  EXPECT_EQ(StatusOf(door).who, "5 (LOCAL) Ann Lee");
  door.SysopTypes("q");
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.caller_bytes(), "");
}

TEST_F(BbsdevDrpTest, ALogoffTimeAlreadyPastEndsTheCallAsATimeLimitDoes) {
  node.Write("BBSDEV.DRP", DrpText({{11, UtcIn(-60)}}));
  DoorProcess door(node.path(), OnSocket());
  EXPECT_TRUE(door.CallerSees("Sorry, but your time has expired!"))
      << door.caller_screen().Text();
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_FALSE(door.caller_screen().Shows("Your Choice?"));
}

TEST_F(BbsdevDrpTest, DamagedFilesEndTheCallNamingTheLineAndTheReason) {
  const std::string good = DrpText();
  auto with = [](int line, const std::string& value) {
    return DrpText({{line, value}});
  };
  const struct {
    const char* what;
    std::string bytes;
    std::string message;  // on the console, with the reason after it
    int error_number, line;
  } cases[] = {
      {"too short", good.substr(0, good.find("Harbor 3.1")), "Input Past End",
       62, 14},
      {"another major version", with(1, "2.0"), "Illegal Function Call", 5, 1},
      {"a bad number", with(7, "tall"), "Type Mismatch", 13, 7},
      {"a number out of range", with(6, "70000"), "Overflow", 6, 6},
      {"bad UTF-8", with(4, "Ann \xE9"), "Illegal Function Call", 5, 4},
      {"a bare CR", with(16, "Bob\rby"), "Illegal Function Call", 5, 16},
      {"an empty alias", with(4, ""), "Illegal Function Call", 5, 4},
      {"a serial port", with(2, "serial"), "Configuration error!", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    telvo::testing::TempDir dir;
    dir.Write("TELVO.CFG", CrLfLines({"BBSDEV.DRP", "Test Board", "Bob",
                                      "Sysop", "TXT", "503", "206", "360"}));
    dir.Write("BBSDEV.DRP", c.bytes);
    DoorProcess door(dir.path(), OnSocket());
    EXPECT_TRUE(door.ConsoleShows(c.message)) << door.console_screen().Text();
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(door.caller_bytes(), "");
    EXPECT_EQ(dir.Read("BBSDEV.DRP"), c.bytes);
    const bool logged = std::filesystem::exists(dir / "HINGEX.ERR");
    if (c.error_number == 0) {
      EXPECT_FALSE(logged);
      EXPECT_TRUE(door.console_screen().Shows("\"serial\""));
      EXPECT_TRUE(door.console_screen().Shows("local, stdio or socket"));
      continue;
    }
    EXPECT_TRUE(
        door.console_screen().Shows("line " + std::to_string(c.line) + ": "))
        << door.console_screen().Text();
    ASSERT_TRUE(logged);
    std::smatch found;
    const std::string log = dir.Read("HINGEX.ERR");
    ASSERT_TRUE(std::regex_search(
        log, found, std::regex("ERROR # +(\\d+) +in Line +(\\d+)")))
        << log;
    EXPECT_EQ(std::stoi(found[1]), c.error_number);
    EXPECT_EQ(std::stoi(found[2]), c.line);
  }
}

}  // namespace
}  // namespace telvo::e2e
