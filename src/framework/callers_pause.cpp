#include "framework/callers_pause.h"

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/carrier_lost.h"
#include "framework/clock_seconds.h"
#include "framework/get_input.h"
#include "screen/time_figures.h"

namespace telvo {
namespace {

// The limits count in whole seconds; the line's input and the board's stop
// wake the wait at once.
constexpr Clock::Millis kHoldTick{1000};
constexpr std::int32_t kSecondsPerDay = 86400;

void WaitForCallerOrStop(Door& door) {
  pollfd fds[2];
  std::size_t count = 0;
  for (int fd : {door.line()->InputFd(), door.stop_fd}) {
    if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
  }
  door.clock().Wait(std::span<pollfd>(fds, count), kHoldTick);
}

}  // namespace

void WatchCallersPause(Door& door) {
  if (!door.line()) return;
  door.line()->ArmPauseWatch(
      [&door, held_since = std::int32_t{0}](bool hold_begins) mutable {
        if (hold_begins) held_since = ClockSeconds(door.call_clock());
        WaitForCallerOrStop(door);
        if (door.stop_requested()) CarrierLost(door);
        // Nothing refreshes the time left while output is held, and the held
        // send counts as idle from its start, not from the caller's last key:
        // the door may have been busy long since then. 0 is midnight, as in
        // the input loop.
        ComputeTimeFigures(door.display);
        CheckTimeLimits(door, held_since == 0 ? kSecondsPerDay : held_since);
      });
}

void StopWaitingForXon(Door& door) {
  if (door.line()) door.line()->DropHeldOutput();
}

}  // namespace telvo
