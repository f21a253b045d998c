#pragma once
// The call's own time of day: the wall clock as it read when the call began,
// carried on by the steady count. Spans (idle time, minutes in the door, chat
// minutes, time-outs) are measured on it, so a wall clock that changes for
// summer time or is set while a caller is online neither ends the call nor
// costs or gives the caller an hour. Midnight passes on it as on the wall
// clock. What people are shown (the time of day on the status line, log
// lines, dates in drop files) keeps the wall clock.

#include <cstdint>

#include "platform/clock.h"

namespace telvo {

class CallClock {
 public:
  explicit CallClock(Clock& clock);

  // Reads the wall clock afresh as the start of the call and returns it.
  LocalTime Start();
  // The time of day on the call's clock now, or when the steady count reads
  // `steady_millis`.
  LocalTime Now();
  LocalTime At(std::int64_t steady_millis) const;
  // The steady count at which the call's clock enters its next second after
  // `steady_millis`.
  std::int64_t NextSecondAt(std::int64_t steady_millis) const;

 private:
  Clock& clock_;
  std::int64_t start_millis_ = 0;  // the wall time at the start, as UTC
  std::int64_t start_steady_ = 0;
};

}  // namespace telvo
