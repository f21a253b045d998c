/*
 * Turns LocalTime fields into seconds since 1970, and milliseconds since 1970 back into fields.
 * Both directions read the time as UTC and go through the C library's broken-down time.
 */
#include "platform/local_time.h"

namespace telvo {
namespace {

constexpr std::int64_t kMillisPerSecond = 1000;

}  // namespace

std::int64_t SecondsAsUtc(const LocalTime& time) {
  std::tm parts{};
  parts.tm_year = time.year - 1900;
  parts.tm_mon = time.month - 1;
  parts.tm_mday = time.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  return static_cast<std::int64_t>(timegm(&parts));
}

LocalTime UtcTimeAt(std::int64_t millis) {
  std::int64_t seconds = millis / kMillisPerSecond;
  // Division truncates toward zero, so a negative remainder steps back one second: -1500 gives -2
  // seconds and 500 milliseconds, not -1 and -500.
  if (millis % kMillisPerSecond < 0) --seconds;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  return LocalTimeOf(parts,
                     static_cast<int>(millis - seconds * kMillisPerSecond));
}

LocalTime LocalTimeOf(const std::tm& parts, int millisecond) {
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec,
                   millisecond};
}

}  // namespace telvo
