#pragma once
// The door's view of time: the local time of day and date, the same instant
// in UTC, a steady count for
// measuring spans (it never jumps at midnight or when the wall clock is set),
// and the one place where the door blocks: waiting for input on a set of
// descriptors until a deadline. A test clock advances instantly instead of
// blocking, so no test ever sleeps.

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <span>

namespace telvo {

struct LocalTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  // Into the second; lets a clock counted on from this one turn its seconds
  // when the wall clock does.
  int millisecond = 0;
};

class Clock {
 public:
  using Millis = std::chrono::milliseconds;

  virtual ~Clock() = default;

  virtual LocalTime Now() = 0;
  // Seconds since 1970-01-01 00:00 UTC on the wall clock, for comparing with
  // a time that a board wrote in UTC.
  virtual std::int64_t UtcSeconds() = 0;
  // Milliseconds on a steady count that only ever moves forward.
  virtual std::int64_t SteadyMillis() = 0;
  // Blocks until one of the descriptors is ready or the timeout passes, like
  // poll(2); a negative timeout waits without limit. Returns the number of
  // ready descriptors (0 on time-out); revents are filled in as poll does.
  virtual int Wait(std::span<pollfd> fds, Millis timeout) = 0;
};

}  // namespace telvo
