#include "platform/system_clock.h"

#include <cerrno>
#include <ctime>

#include "platform/local_time.h"

namespace telvo {

LocalTime SystemClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm parts{};
  localtime_r(&now.tv_sec, &parts);
  return LocalTimeOf(parts, static_cast<int>(now.tv_nsec / 1000000));
}

std::int64_t SystemClock::UtcSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

std::int64_t SystemClock::SteadyMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int SystemClock::Wait(std::span<pollfd> fds, Millis timeout) {
  const std::int64_t limit = timeout.count();
  const std::int64_t deadline = SteadyMillis() + limit;
  for (;;) {
    int wait_ms = -1;
    if (limit >= 0) {
      std::int64_t left = deadline - SteadyMillis();
      wait_ms = left < 0 ? 0 : static_cast<int>(left);
    }
    int ready = poll(fds.data(), fds.size(), wait_ms);
    if (ready >= 0) return ready;
    // A signal (SIGHUP, SIGTERM, SIGCHLD) wakes the wait; the caller's next
    // pass notices what the signal left behind, so just report "nothing ready".
    if (errno == EINTR) return 0;
    return 0;
  }
}

}  // namespace telvo
