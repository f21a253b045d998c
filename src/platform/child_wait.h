#pragma once
// Waiting for a child program while keeping an eye on the call: the wait ends
// when the child does, or when the watch says the call is over, and then the
// child's whole process group is ended before the wait returns.

#include <sys/types.h>

#include "platform/programs.h"

namespace telvo {

struct ChildWaitOptions {
  // A job-control shell that stops itself is given the terminal's foreground
  // again (when foreground_terminal_fd is not -1) and continued: nobody else
  // is there to continue it.
  bool continue_when_stopped = false;
  int foreground_terminal_fd = -1;
};

// The child must lead its own process group. Returns its exit status, 128 +
// the signal number when a signal killed it, -1 when it cannot be waited for,
// or kProgramAbandoned when the watch ended it.
int WaitForChild(pid_t pid, const ChildWaitOptions& options,
                 const ProgramWatch& watch);

}  // namespace telvo
