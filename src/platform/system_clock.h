#pragma once
#include "platform/clock.h"

namespace telvo {

// The machine's clock: localtime, CLOCK_REALTIME, CLOCK_MONOTONIC and
// poll(2).
class SystemClock : public Clock {
 public:
  LocalTime Now() override;
  std::int64_t UtcSeconds() override;
  std::int64_t SteadyMillis() override;
  int Wait(std::span<pollfd> fds, Millis timeout) override;
};

}  // namespace telvo
