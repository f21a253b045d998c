#pragma once
#include <cstdint>

#include "lowlevel/call_clock.h"

namespace telvo {

// Seconds since midnight of a time of day (0..86399).
inline std::int32_t ClockSeconds(const LocalTime& time) {
  return time.hour * 3600 + time.minute * 60 + time.second;
}

// Seconds since midnight on the call's clock: the clock of every inactivity
// and time-out measurement, which never jumps when the wall clock does.
inline std::int32_t ClockSeconds(CallClock& clock) {
  return ClockSeconds(clock.Now());
}

}  // namespace telvo
