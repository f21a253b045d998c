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

LocalTime FromSeconds(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

// Whole seconds since the start, rounding down also before it.
std::int64_t WholeSeconds(std::int64_t millis) {
  std::int64_t seconds = millis / kMillisPerSecond;
  if (millis % kMillisPerSecond < 0) --seconds;
  return seconds;
}

}  // namespace

CallClock::CallClock(Clock& clock) : clock_(clock) { Start(); }

LocalTime CallClock::Start() {
  const LocalTime wall = clock_.Now();
  start_seconds_ = AsSeconds(wall);
  start_steady_ = clock_.SteadyMillis();
  return wall;
}

LocalTime CallClock::Now() { return At(clock_.SteadyMillis()); }

LocalTime CallClock::At(std::int64_t steady_millis) const {
  return FromSeconds(start_seconds_ +
                     WholeSeconds(steady_millis - start_steady_));
}

std::int64_t CallClock::NextSecondAt(std::int64_t steady_millis) const {
  return start_steady_ +
         (WholeSeconds(steady_millis - start_steady_) + 1) * kMillisPerSecond;
}

}  // namespace telvo
