// Calls under a faked wall clock (libfaketime preloaded into the door): the
// clocks change for summer time while the caller is online, or a long upload
// passes with the local display off. The minutes written back must be the
// ones the caller really has left.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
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
constexpr std::string_view kF9 = "\x1b[20~";
// Seconds since 1970 of a UTC time.
std::time_t Utc(int year, int month, int day, int hour, int minute,
                int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  return timegm(&parts);
}

// libfaketime's offset from the real clock ("+N" or "-N" seconds) that makes
// the door's clock read `fake` about now.
std::string OffsetTo(std::time_t fake) {
  const long long offset = static_cast<long long>(fake - std::time(nullptr));
  return (offset < 0 ? "" : "+") + std::to_string(offset);
}

class ClockChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FaketimeInstalled())
        << "libfaketime is missing (scripts/ensure-packages installs it)";
    CopyDemoFiles(node);
    WriteDoorSys(node);  // a caller on COM2 with 45 minutes left
    WriteConfiguration(node);
  }

  std::unique_ptr<DoorProcess> CallToMenu(
      std::map<std::string, std::string> environment) {
    environment["LD_PRELOAD"] = kFaketimeLibrary;
    auto door = std::make_unique<DoorProcess>(
        node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                 .environment = std::move(environment)});
    EXPECT_TRUE(door->CallerSees(kPause));
    EXPECT_TRUE(FromWelcomeToMenu(*door));
    return door;
  }

  int MinutesLeftWrittenBack() {
    return std::stoi(ReadTextLines(node / "DOOR.SYS").at(18));
  }

  telvo::testing::TempDir node;
};

TEST_F(ClockChangeTest, ClocksChangingForSummerTimeCostTheCallerNothing) {
  // Berlin's clocks go from 02:00 to 03:00 and from 03:00 back to 02:00, each
  // time at 01:00 UTC. The call starts eight seconds before.
  const struct {
    const char* what;
    std::time_t change;
    const char* shown_after;  // the wall's time of day on the status line
  } cases[] = {
      {"forward", Utc(2026, 3, 29, 1, 0, 0), "03:00"},
      {"back", Utc(2026, 10, 25, 1, 0, 0), "02:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteDoorSys(node);
    auto door = CallToMenu(
        {{"TZ", "Europe/Berlin"}, {"FAKETIME", OffsetTo(c.change - 8)}});

    // The status line's time figures are refreshed on every half minute of
    // the call: the one at the change shows the new time of day beside the
    // minute the caller has been in the door.
    const TerminalScreen& console = door->console_screen();
    ASSERT_TRUE(door->PumpUntil(
        [&] {
          const std::string row = console.Row(25);
          return row.size() >= 79 && row.substr(74, 5) == c.shown_after;
        },
        45000))
        << console.Text();
    EXPECT_EQ(console.Row(25).substr(70, 3), " 44");

    door->CallerTypes("Q");
    EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
    EXPECT_EQ(door->WaitForExit(), 0);
    for (const char* ending : {"Keyboard timeout", "time has expired"}) {
      EXPECT_EQ(door->caller_bytes().find(ending), std::string::npos) << ending;
    }
    // 45 minutes at entry, one of them spent; one more if it turned meanwhile.
    const int left = MinutesLeftWrittenBack();
    EXPECT_TRUE(left == 44 || left == 43) << left;
  }
}

TEST_F(ClockChangeTest,
       ReturningRightAfterALongUploadWritesBackTheMinutesLeft) {
  // The upload's batch file stands in for a twenty-minute transfer: it moves
  // the door's clocks on by twenty minutes and ends.
  const std::string clock_file = node / "faked-time";
  node.Write("faked-time", "+0\n");
  node.Write("ZMD.BAT",
             "#!/bin/sh\necho +1200 > \"$FAKETIME_TIMESTAMP_FILE\"\n");
  std::filesystem::permissions(node / "ZMD.BAT",
                               std::filesystem::perms::owner_all);
  auto door = CallToMenu(
      {{"FAKETIME_TIMESTAMP_FILE", clock_file}, {"FAKETIME_NO_CACHE", "1"}});

  // The sysop turns the local display off, so no redraw refreshes the
  // status figures.
  TerminalScreen& console = door->console_screen();
  door->SysopTypes(kF9);
  ASSERT_TRUE(door->PumpUntil([&] {
    return console.Text().find_first_not_of(" \n") == std::string::npos;
  })) << console.Text();

  door->CallerTypes("5");
  ASSERT_TRUE(door->CallerSees("Make Your Selection :"));
  door->CallerTypes("6");  // Zmodem
  ASSERT_TRUE(door->PumpUntil([&] {
    return door->caller_screen().Shows("Your Choice?") &&
           !door->caller_screen().Shows("Make Your Selection");
  }));
  door->CallerTypes("1");
  ASSERT_TRUE(door->CallerSees("Enter Name + Extension of ASCII File"));
  const std::size_t mark = door->caller_bytes().size();
  door->CallerTypes("letter.txt\r");
  ASSERT_TRUE(door->PumpUntil([&] {
    return door->caller_bytes().find("Your Choice? ", mark) !=
           std::string::npos;
  }));
  EXPECT_EQ(node.Read("faked-time"), "+1200\n") << "the batch file ran";

  door->CallerTypes("Q");
  EXPECT_EQ(door->WaitForExit(), 0);
  // 45 minutes at entry, twenty spent in the upload; one more if a minute
  // turned meanwhile.
  const int left = MinutesLeftWrittenBack();
  EXPECT_TRUE(left == 25 || left == 24) << left;
}

}  // namespace
}  // namespace telvo::e2e
