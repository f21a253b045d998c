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

}  // namespace
}  // namespace telvo
