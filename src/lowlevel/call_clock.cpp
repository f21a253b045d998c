/*
 * The call's time is the wall reading taken at Start plus the steady milliseconds counted since,
 * so At and NextSecondAt depend only on the two values Start stores.
 */
#include "lowlevel/call_clock.h"

#include "platform/local_time.h"

namespace telvo {
namespace {

constexpr std::int64_t kMillisPerSecond = 1000;

}  // namespace

CallClock::CallClock(Clock& clock) : clock_(clock) { Start(); }

LocalTime CallClock::Start() {
  const LocalTime wall = clock_.Now();
  start_millis_ = SecondsAsUtc(wall) * kMillisPerSecond + wall.millisecond;
  start_steady_ = clock_.SteadyMillis();
  return wall;
}

LocalTime CallClock::Now() { return At(clock_.SteadyMillis()); }

LocalTime CallClock::At(std::int64_t steady_millis) const {
  return UtcTimeAt(start_millis_ + (steady_millis - start_steady_));
}

std::int64_t CallClock::NextSecondAt(std::int64_t steady_millis) const {
  const LocalTime now = At(steady_millis);
  // Started at 10:00:00.400 on steady 400, At(400) shows millisecond 400, and 400 + 1000 - 400
  // gives steady 1000.
  return steady_millis + kMillisPerSecond - now.millisecond;
}

}  // namespace telvo
