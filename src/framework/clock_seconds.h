#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace telvo {

// Seconds since midnight of the time of day (0..86399): the clock of every
// inactivity and time-out measurement.
inline std::int32_t ClockSeconds(Clock& clock) {
  LocalTime now = clock.Now();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

}  // namespace telvo
