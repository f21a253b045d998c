/*
 * Builds ProgramWatch values that wake on door.stop_fd; WatchForCallEnd also ends the call when
 * the line reports its carrier gone. Both lambdas capture door by reference, so door must outlive
 * the watch.
 */
#include "framework/call_end_watch.h"

namespace telvo {

ProgramWatch WatchForCallEnd(Door& door) {
  return ProgramWatch{
      .wake_fd = door.stop_fd,
      .call_is_over =
          [&door] {
            return door.stop_requested() ||
                   (door.line() && door.line()->CarrierGoneWithoutReading());
          },
  };
}

ProgramWatch WatchForStopRequest(Door& door) {
  return ProgramWatch{
      .wake_fd = door.stop_fd,
      .call_is_over = [&door] { return door.stop_requested(); },
  };
}

}  // namespace telvo
