#pragma once
// A clock for tests: time stands still until the door waits, and a wait moves
// time straight to its deadline (or to the next scheduled event) without
// sleeping. Descriptors are still polled for real, without blocking, so a test
// can hand the door a socket pair and a fake clock together.

#include <functional>
#include <map>

#include "platform/clock.h"

namespace telvo {

class FakeClock : public Clock {
 public:
  explicit FakeClock(LocalTime start = {2026, 12, 12, 10, 0, 0});

  LocalTime Now() override;
  // The wall clock less the UTC offset (none unless SetUtcOffset).
  std::int64_t UtcSeconds() override;
  std::int64_t SteadyMillis() override { return steady_ms_; }
  int Wait(std::span<pollfd> fds, Millis timeout) override;

  // Moves time forward, running every event that falls due on the way.
  void Advance(Millis span);
  // Time passes to `time` (not earlier than now) on the wall clock and the
  // steady count alike, at once; events that fall due on the way run at the
  // next wait. For a test that skips the minutes of a chat or a transfer.
  void Set(LocalTime time);
  // The wall clock alone is put forward or back, as at a change to or from
  // summer time or when the clock is set; the steady count does not move.
  void ShiftWall(std::chrono::seconds shift);
  // How far the local time runs ahead of UTC (negative west of Greenwich).
  void SetUtcOffset(std::chrono::seconds offset) {
    utc_offset_ = offset.count();
  }
  // Runs action once the clock reaches `after` from now (for example, a
  // caller who types a key 100 seconds into a wait).
  void At(Millis after, std::function<void()> action);

  // Total time the door spent waiting, for tests of waits and pauses.
  Millis waited() const { return waited_; }
  // How many waits gave up with no descriptor ready.
  int idle_waits() const { return idle_waits_; }

 private:
  void RunDueEvents();

  std::int64_t start_seconds_;  // seconds since 1970 of the start, local
  std::int64_t utc_offset_ = 0;
  std::int64_t steady_ms_ = 0;
  Millis waited_{0};
  int idle_waits_ = 0;
  std::multimap<std::int64_t, std::function<void()>> events_;
};

}  // namespace telvo
