// The caller's line between the door's own ends: a terminal line that sits
// idle through the door's port-reset windows keeps every key in the door's
// modes, and a caller who pauses output with XOFF never keeps the door from
// ending the call.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_node.h"
#include "door_process.h"
#include "dropfiles/text_file.h"
#include "faketime.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

constexpr std::string_view kPause = "Press <ENTER> to Continue";
constexpr char kXoff = 19;

std::int64_t SteadyMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class CallerLine : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoFiles(node);
    WriteDoorSys("45");
    WriteConfiguration(node);
  }

  void WriteDoorSys(const std::string& minutes_left) {
    std::vector<std::string> door_sys = RemoteDoorSysLines();
    door_sys[17] = std::to_string(std::stoi(minutes_left) * 60);
    door_sys[18] = minutes_left;
    e2e::WriteDoorSys(node, door_sys);
  }

  std::unique_ptr<DoorProcess> Start(DoorOptions options = {}) {
    options.arguments = {"TELVO.CFG"};
    return std::make_unique<DoorProcess>(node.path(), std::move(options));
  }

  // Answers the start-up screens up to the menu.
  static void ToMenu(DoorProcess& door) {
    EXPECT_TRUE(door.CallerSees(kPause));
    EXPECT_TRUE(FromWelcomeToMenu(door));
  }

  // The door rewrites DOOR.SYS with its own date format when it hands the
  // call back; the board's file had "11/28/26".
  bool DropFileWrittenBack() {
    return ReadTextLines(node / "DOOR.SYS").at(16) == "11-28-26";
  }

  telvo::testing::TempDir node;
};

// How many times c stands in the bytes.
std::size_t Count(std::string_view bytes, char c) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), c));
}

TEST_F(CallerLine, KeysTypedDuringAnIdleResetOfAPtyAreNeitherEchoedNorLost) {
  for (const char* value : {"stdio", "fd:3"}) {
    SCOPED_TRACE(value);
    WriteDoorSys("45");
    const bool stdio = std::string_view(value) == "stdio";
    auto door = Start({.caller_line_value = value,
                       .caller_on_stdio = stdio,
                       .caller_pty = true});
    ToMenu(*door);
    door->CallerTypes("1");
    ASSERT_TRUE(door->CallerSees("Enter Name + Extension of ASCII File"));

    // The door counts its idle time from here; a serial line would be closed
    // and reopened from 50 to about 56 seconds on. The caller types in the
    // middle of that window. (Nothing announces the window: the wait is for
    // the door's clock to get there.)
    const std::int64_t typed_at = SteadyMillis() + 53000;
    door->PumpUntil([&] { return SteadyMillis() >= typed_at; }, 70000);
    const std::size_t before = door->caller_bytes().size();
    door->CallerTypes("qz\r");

    // Enter reached the door as Enter: the name was taken and the protocol
    // menu (a new caller has none chosen) follows.
    ASSERT_TRUE(door->CallerSees("Make Your Selection :"));
    const std::string& bytes = door->caller_bytes();
    std::string_view answer(bytes);
    answer = answer.substr(before);
    answer = answer.substr(0, answer.find("Telvo Protocol Menu"));
    // Only the door's own echo: the terminal itself echoed nothing.
    EXPECT_EQ(Count(answer, 'q'), 1u) << answer;
    EXPECT_EQ(Count(answer, 'z'), 1u) << answer;
    door->CallerTypes("8");  // Return to Main Menu
    ASSERT_TRUE(door->CallerSees("Your Choice?"));
    door->CallerTypes("q");
    EXPECT_EQ(door->WaitForExit(), 0);
  }
}

TEST_F(CallerLine, APausedCallerNeverKeepsTheCallFromEnding) {
  const struct {
    const char* ending;
    std::string minutes_left;
    void (*end)(DoorProcess&);
  } cases[] = {
      {"SIGTERM", "45", [](DoorProcess& door) { door.Signal(SIGTERM); }},
      {"SIGHUP", "45", [](DoorProcess& door) { door.Signal(SIGHUP); }},
      {"hang-up", "45", [](DoorProcess& door) { door.CallerHangsUp(); }},
      // Under two minutes left ends the call at the first look; the caller's
      // pause, sent before the door said anything, holds its first screen.
      {"time limit", "1", nullptr},
      // The inactivity limit: see the test below.
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    WriteDoorSys(c.minutes_left);
    auto door = Start();
    if (c.end != nullptr) {
      ToMenu(*door);
      // XOFF, then a choice whose pages the pause holds back.
      door->CallerTypes(std::string{kXoff, '3'});
      c.end(*door);
    } else {
      door->CallerTypes(std::string{kXoff});
    }
    EXPECT_EQ(door->WaitForExit(10000), 0);
    EXPECT_TRUE(DropFileWrittenBack());
    EXPECT_FALSE(door->caller_screen().Shows("HOW TO SEND A FAX"));
  }
}

TEST_F(CallerLine, APauseThatOutlastsTheInactivityLimitEndsTheCall) {
  ASSERT_TRUE(FaketimeInstalled())
      << "libfaketime is missing (scripts/ensure-packages installs it)";
  // Every clock of the door runs twenty times as fast, so its four-minute
  // inactivity limit passes in twelve seconds of the test's.
  auto door = Start({.environment = {{"LD_PRELOAD", kFaketimeLibrary},
                                     {"FAKETIME", "+0 x20"}}});
  ToMenu(*door);
  // XOFF, then a choice whose pages the pause holds back for good.
  door->CallerTypes(std::string{kXoff, '3'});
  EXPECT_EQ(door->WaitForExit(60000), 0);
  EXPECT_TRUE(DropFileWrittenBack());
  EXPECT_FALSE(door->caller_screen().Shows("HOW TO SEND A FAX"));
}

}  // namespace
}  // namespace telvo::e2e
