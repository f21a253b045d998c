#pragma once
// A date and time of day taken as UTC, which has no summer time: counted on
// from, it moves the time of day and the date evenly. The fake clock and the
// call's own clock count this way; the system clock fills in a LocalTime
// from the C library's broken-down time.

#include <cstdint>
#include <ctime>

#include "platform/clock.h"

namespace telvo {

// Seconds since 1970 of the fields read as UTC (the milliseconds ignored).
std::int64_t SecondsAsUtc(const LocalTime& time);
// The UTC date and time `millis` milliseconds after 1970.
LocalTime UtcTimeAt(std::int64_t millis);
// The fields of a broken-down time, with the milliseconds into its second.
LocalTime LocalTimeOf(const std::tm& parts, int millisecond);

}  // namespace telvo
