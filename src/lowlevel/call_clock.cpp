#include "lowlevel/call_clock.h"

#include <ctime>

namespace telvo {
namespace {

constexpr std::int64_t kMillisPerSecond = 1000;

// The wall's fields are taken as UTC, which has no summer time: counting on
// from them moves the time of day and the date on evenly.
std::int64_t AsSeconds(const LocalTime& t) {
  std::tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  return static_cast<std::int64_t>(timegm(&parts));
}

LocalTime FromMillis(std::int64_t millis) {
  std::int64_t seconds = millis / kMillisPerSecond;
  if (millis % kMillisPerSecond < 0) --seconds;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  return LocalTime{parts.tm_year + 1900,
                   parts.tm_mon + 1,
                   parts.tm_mday,
                   parts.tm_hour,
                   parts.tm_min,
                   parts.tm_sec,
                   static_cast<int>(millis - seconds * kMillisPerSecond)};
}

}  // namespace

CallClock::CallClock(Clock& clock) : clock_(clock) { Start(); }

LocalTime CallClock::Start() {
  const LocalTime wall = clock_.Now();
  start_millis_ = AsSeconds(wall) * kMillisPerSecond + wall.millisecond;
  start_steady_ = clock_.SteadyMillis();
  return wall;
}

LocalTime CallClock::Now() { return At(clock_.SteadyMillis()); }

LocalTime CallClock::At(std::int64_t steady_millis) const {
  return FromMillis(start_millis_ + (steady_millis - start_steady_));
}

std::int64_t CallClock::NextSecondAt(std::int64_t steady_millis) const {
  const LocalTime now = At(steady_millis);
  return steady_millis + kMillisPerSecond - now.millisecond;
}

}  // namespace telvo
