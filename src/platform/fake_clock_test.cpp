#include "platform/fake_clock.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvo {
namespace {

using std::chrono::milliseconds;

TEST(FakeClock, WaitJumpsToDeadlineOrFirstEventWithoutSleeping) {
  FakeClock clock({2026, 12, 12, 23, 59, 58});
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  pollfd p{fds[0], POLLIN, 0};

  EXPECT_EQ(clock.Wait({&p, 1}, milliseconds(1500)), 0);
  EXPECT_EQ(clock.SteadyMillis(), 1500);

  clock.At(milliseconds(700), [&] { ASSERT_EQ(write(fds[1], "x", 1), 1); });
  EXPECT_EQ(clock.Wait({&p, 1}, milliseconds(5000)), 1);
  EXPECT_EQ(clock.SteadyMillis(), 2200);
  // The day turns over like a real clock's.
  LocalTime now = clock.Now();
  EXPECT_EQ(now.day, 13);
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 0);
  close(fds[0]);
  close(fds[1]);
}

TEST(FakeClock, UtcRunsWithTheWallClockLessTheOffset) {
  FakeClock clock({2026, 12, 12, 10, 0, 0});
  const std::int64_t utc = 1797069600;  // 2026-12-12 10:00:00 UTC
  EXPECT_EQ(clock.UtcSeconds(), utc);
  clock.Advance(milliseconds(90500));
  EXPECT_EQ(clock.UtcSeconds(), utc + 90);
  // Local time an hour ahead of UTC: the same wall reading is an hour
  // earlier in UTC.
  clock.SetUtcOffset(std::chrono::hours(1));
  EXPECT_EQ(clock.UtcSeconds(), utc + 90 - 3600);
}

}  // namespace
}  // namespace telvo
