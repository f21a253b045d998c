/*
 * Checks that every way of ending a call writes back to DOOR.SYS the minutes left at the moment it
 * ends, not the figures last shown.
 */
#include "framework/exit_door.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "dropfiles/door_sys.h"
#include "dropfiles/text_file.h"
#include "errors/door_end.h"
#include "screen/time_figures.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

// Each case makes a new node directory and call, reads the sample DOOR.SYS, and fixes the figures
// at 10:00. It then moves the clock 20 minutes on and ends the call. 45 minutes left less the 20
// used gives 25 at index 18 of the file.
TEST(ExitDoor, EveryEndingWritesBackTheMinutesLeftAsTheyAreThen) {
  const struct {
    DoorExit how;
    int status;
  } cases[] = {{DoorExit::kBackToBoard, 0},
               {DoorExit::kLogOff, kExitLoggedOff},
               {DoorExit::kSilent, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    testing::TempDir node;
    node.Write("DOOR.SYS", testing::JoinCrLf(testing::SampleDoorSys()));
    testing::TestDoor call;  // 10:00
    CallerInfo& caller = call.door.caller;
    caller.DropFilePath = node / "DOOR.SYS";
    GetDoorSys(caller);  // 45 minutes left
    caller.LocalMode = 1;
    caller.LocalDisplay = 0;  // so nothing refreshes the status figures
    call.door.display.DoorStartMinute = 10 * 60;
    ComputeTimeFigures(call.door.display);

    // A twenty-minute upload or fax, and then the call ends at once.
    call.clock.Advance(std::chrono::minutes(20));
    int status = -1;
    // ExitDoor never returns. The DoorEnd it throws carries the exit status, which is the
    // logged-off status only for kLogOff.
    try {
      ExitDoor(call.door, c.how);
    } catch (const DoorEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ReadTextLines(node / "DOOR.SYS").at(18), "25");
  }
}

}  // namespace
}  // namespace telvo
