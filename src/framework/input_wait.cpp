/*
 * Sleeps until the caller's line, the sysop's keyboard or the stop descriptor is readable, or the
 * limit passes. A zero key deadline returns at once, and a shorter positive one shortens the wait.
 */
#include "framework/input_wait.h"

#include <poll.h>

#include <cstddef>
#include <span>

namespace telvo {

void WaitForCallerOrSysop(Door& door, std::int64_t limit_millis) {
  Line* line = door.display.RemoteLine();
  if (line != nullptr && line->DataReady()) return;
  Console& console = door.console();
  const int key_deadline = console.KeyDeadlineMillis();
  if (key_deadline == 0) return;
  if (key_deadline > 0 && key_deadline < limit_millis) {
    limit_millis = key_deadline;
  }
  pollfd fds[3];
  std::size_t count = 0;
  auto watch = [&](int fd) {
    // Negative descriptors are skipped, so between zero and three entries are polled.
    if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
  };
  if (line != nullptr) watch(line->InputFd());
  watch(console.KeyFd());
  watch(door.stop_fd);
  door.clock().Wait(std::span<pollfd>(fds, count), Clock::Millis(limit_millis));
}

}  // namespace telvo
