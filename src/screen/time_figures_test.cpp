/*
 * Drives ComputeTimeFigures from a fake clock and checks its four outputs against cases worked by
 * hand: midnight wraps, sysop adjustments, the zero floor, clock changes during the call and the
 * 16-bit overflow.
 */
#include "screen/time_figures.h"

#include <gtest/gtest.h>

#include <chrono>

#include "errors/run_time_error.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"

namespace telvo {
namespace {

struct TimeCase {
  const char* name;
  // All inputs are minute-of-day values; time_adjust is subtracted, so a negative value gives more
  // time.
  std::int16_t door_start, logon_minute, minutes_left, time_adjust;
  int hour, minute, second;
  std::int16_t now_minute, in_door, used, left;
};

TEST(TimeFigures, Table) {
  // For example, when the sysop gives ten minutes, 30 - (-10) - 5 = 35; in the never-negative
  // case, 3 - 10 - 30 falls below zero and shows as 0.
  const TimeCase cases[] = {
      {"plain", 600, 590, 60, 0, 10, 5, 0, 605, 5, 15, 55},
      {"seconds ignored", 600, 590, 60, 0, 10, 5, 59, 605, 5, 15, 55},
      {"sysop gave ten minutes", 600, 600, 30, -10, 10, 5, 0, 605, 5, 5, 35},
      {"just after midnight", 1430, 1420, 60, 0, 0, 5, 0, 1445, 15, 25, 45},
      {"logon before midnight, door after", 5, 1430, 60, 0, 0, 10, 0, 10, 5, 20,
       55},
      {"one minute left", 600, 600, 4, 0, 10, 3, 0, 603, 3, 3, 1},
      {"time used up", 600, 600, 3, 0, 10, 3, 0, 603, 3, 3, 0},
      {"never negative", 600, 600, 3, 10, 10, 30, 0, 630, 30, 30, 0},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own clock, console and display, so no figure carries over to the next
    // case.
    FakeClock clock({2026, 12, 13, c.hour, c.minute, c.second});
    LocalConsole console(-1, clock);
    CallerInfo caller;
    caller.LogonMinute = c.logon_minute;
    caller.MinutesLeft = c.minutes_left;
    caller.TimeAdjust = c.time_adjust;
    Display display(caller, console, clock);
    display.DoorStartMinute = c.door_start;

    ComputeTimeFigures(display);

    EXPECT_EQ(display.NowMinute, c.now_minute);
    EXPECT_EQ(display.MinutesInDoor, c.in_door);
    EXPECT_EQ(caller.TimeUsed, c.used);
    EXPECT_EQ(caller.TimeLeft, c.left);
  }
}

TEST(TimeFigures, ClocksChangingDuringTheCallCostNothing) {
  const struct {
    const char* what;
    int hour, minute;
    std::chrono::hours shift;
  } cases[] = {
      {"summer time begins", 1, 59, std::chrono::hours(1)},
      {"summer time ends", 2, 59, std::chrono::hours(-1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock({2026, 3, 29, c.hour, c.minute, 0});
    LocalConsole console(-1, clock);
    CallerInfo caller;
    caller.LogonMinute = static_cast<std::int16_t>(c.hour * 60 + c.minute - 10);
    caller.MinutesLeft = 30;
    Display display(caller, console, clock);
    display.DoorStartMinute = static_cast<std::int16_t>(c.hour * 60 + c.minute);

    // One minute, then a wall-clock shift of an hour either way, then another minute: only the two
    // real minutes count, so used is 10 + 2 and left is 30 - 2.
    clock.Advance(std::chrono::minutes(1));
    clock.ShiftWall(c.shift);
    clock.Advance(std::chrono::minutes(1));
    ComputeTimeFigures(display);

    EXPECT_EQ(display.MinutesInDoor, 2);
    EXPECT_EQ(caller.TimeUsed, 12);
    EXPECT_EQ(caller.TimeLeft, 28);
  }
}

TEST(TimeFigures, TimeLeftBeyondSixteenBitsIsAnOverflow) {
  FakeClock clock({2026, 12, 13, 10, 0, 0});
  LocalConsole console(-1, clock);
  CallerInfo caller;
  caller.LogonMinute = 600;
  // 32700 - (-100) - 0 = 32800, which is past the 16-bit maximum of 32767, so the last Fit16
  // throws.
  caller.MinutesLeft = 32700;
  caller.TimeAdjust = -100;
  Display display(caller, console, clock);
  display.DoorStartMinute = 600;

  try {
    ComputeTimeFigures(display);
    FAIL() << "no overflow";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrOverflow);
  }
}

}  // namespace
}  // namespace telvo
