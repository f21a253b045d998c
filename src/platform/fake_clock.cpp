/*
 * Simulated time for tests: a steady millisecond count that moves only through Advance, Set or
 * Wait, a wall clock that is the start plus that count, and actions queued by steady time. Wait
 * polls descriptors without blocking and, while none is ready, advances to the next action or the
 * deadline, running the actions on the way so that scripted input can make a descriptor ready.
 */
#include "platform/fake_clock.h"

#include <algorithm>

#include "platform/local_time.h"

namespace telvo {

FakeClock::FakeClock(LocalTime start) : start_seconds_(SecondsAsUtc(start)) {}

LocalTime FakeClock::Now() {
  return UtcTimeAt(start_seconds_ * 1000 + steady_ms_);
}

std::int64_t FakeClock::UtcSeconds() {
  // Whole seconds only: after Advance of 90500 ms this has grown by 90.
  return start_seconds_ + steady_ms_ / 1000 - utc_offset_;
}

void FakeClock::Set(LocalTime time) {
  const std::int64_t now = start_seconds_ + steady_ms_ / 1000;
  // Forward only, in whole seconds: setting 10:05:00 at 10:00:00 adds 300000 ms, while an earlier
  // time adds nothing.
  steady_ms_ += std::max<std::int64_t>(0, SecondsAsUtc(time) - now) * 1000;
}

void FakeClock::ShiftWall(std::chrono::seconds shift) {
  start_seconds_ += shift.count();
}

void FakeClock::At(Millis after, std::function<void()> action) {
  events_.emplace(steady_ms_ + after.count(), std::move(action));
}

void FakeClock::RunDueEvents() {
  while (!events_.empty() && events_.begin()->first <= steady_ms_) {
    // The action is moved out and erased before it runs, so it may queue more events or advance
    // time itself.
    auto action = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    action();
  }
}

void FakeClock::Advance(Millis span) {
  const std::int64_t target = steady_ms_ + span.count();
  while (!events_.empty() && events_.begin()->first <= target) {
    // Time steps to each event in order, so an action sees the count of its own moment.
    steady_ms_ = std::max(steady_ms_, events_.begin()->first);
    RunDueEvents();
  }
  // An event may have let time pass beyond the target (Set).
  steady_ms_ = std::max(steady_ms_, target);
}

int FakeClock::Wait(std::span<pollfd> fds, Millis timeout) {
  for (;;) {
    int ready = fds.empty() ? 0 : poll(fds.data(), fds.size(), 0);
    if (ready > 0) return ready;
    if (timeout.count() == 0) return 0;
    // Nothing ready: jump to the deadline or the next event, whichever is
    // first.
    std::int64_t deadline =
        timeout.count() < 0 ? INT64_MAX : steady_ms_ + timeout.count();
    std::int64_t next = events_.empty() ? INT64_MAX : events_.begin()->first;
    if (next < deadline) {
      // Zero for an event that is already past due, which then runs at once.
      Millis step{std::max<std::int64_t>(0, next - steady_ms_)};
      waited_ += step;
      timeout = timeout.count() < 0 ? timeout : timeout - step;
      Advance(step);
      continue;
    }
    if (deadline == INT64_MAX) {
      // A wait without limit and nothing scheduled would never end in a test.
      ++idle_waits_;
      return 0;
    }
    waited_ += Millis{deadline - steady_ms_};
    Advance(Millis{deadline - steady_ms_});
    ++idle_waits_;
    return 0;
  }
}

}  // namespace telvo
