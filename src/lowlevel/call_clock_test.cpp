/*
 * Starts the call clock from a fake wall clock, shifts the wall and checks that the call counts on
 * from its start, and that its seconds turn at the steady counts the wall's do.
 */
#include "lowlevel/call_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/fake_clock.h"

namespace telvo {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Shows a time to the second only, so milliseconds never decide a comparison.
std::string Shown(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year,
                t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

TEST(CallClock, CountsOnFromTheStartWhateverTheWallClockDoes) {
  const struct {
    const char* what;
    LocalTime start;
    std::chrono::seconds shift;           // of the wall clock, a minute in
    const char *wall_after, *call_after;  // two minutes in
  } cases[] = {
      {"summer time begins",
       {2026, 3, 29, 1, 59, 0},
       hours(1),
       "2026-03-29 03:01:00",
       "2026-03-29 02:01:00"},
      {"summer time ends",
       {2026, 10, 25, 2, 59, 0},
       hours(-1),
       "2026-10-25 02:01:00",
       "2026-10-25 03:01:00"},
      {"midnight, as the wall has it",
       {2026, 12, 12, 23, 59, 30},
       seconds(0),
       "2026-12-13 00:01:30",
       "2026-12-13 00:01:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock wall(c.start);
    wall.Advance(milliseconds(250));
    CallClock call(wall);
    // The call began 250 ms into the start second, and Now still shows that second.
    EXPECT_EQ(Shown(call.Now()), Shown(c.start));
    wall.Advance(seconds(60));
    wall.ShiftWall(c.shift);
    // Two minutes in, the wall shows the shift plus two minutes, the call only the two minutes.
    wall.Advance(seconds(60));
    EXPECT_EQ(Shown(wall.Now()), c.wall_after);
    EXPECT_EQ(Shown(call.Now()), c.call_after);
  }
}

TEST(CallClock, SecondsTurnWhenTheWallClocksDo) {
  FakeClock wall({2026, 12, 12, 10, 0, 0});
  wall.Advance(milliseconds(400));
  CallClock call(wall);
  // Steady 400 is 10:00:00.400, so both 400 and 999 lead to 1000, and 1000 itself leads to 2000.
  EXPECT_EQ(call.NextSecondAt(400), 1000);
  EXPECT_EQ(call.NextSecondAt(999), 1000);
  EXPECT_EQ(call.NextSecondAt(1000), 2000);
  EXPECT_EQ(call.At(999).second, 0);
  EXPECT_EQ(call.At(1000).second, 1);

  // A new start takes the wall clock as it reads then, jumps included.
  wall.ShiftWall(hours(2));
  // Start returns the shifted wall reading, and Now counts on from it.
  EXPECT_EQ(call.Start().hour, 12);
  EXPECT_EQ(call.Now().hour, 12);
}

}  // namespace
}  // namespace telvo
