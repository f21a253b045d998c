#pragma once
// Programs on a Linux machine: fork and exec with the argument vector as it
// stands, and wait for the child while watching the call.

#include <string>
#include <vector>

#include "platform/programs.h"

namespace telvo {

class ProcessPrograms final : public Programs {
 public:
  // The child gets the door's working directory and environment, default
  // signal handling, an empty signal mask and no descriptor but its three
  // standard ones. It leads a process group of its own, which also takes the
  // foreground of the door's terminal when that is one of its streams.
  // Returns the exit status, 128 + the signal number for a child killed by a
  // signal, -1 when the program could not be started, or kProgramAbandoned.
  int Run(const std::vector<std::string>& argv, const ProgramIo& io,
          const ProgramWatch& watch) override;
  // $SHELL (or /bin/sh when it is unset or empty) with the terminal as its
  // standard input, output and error. It runs in a process group of its own
  // that holds the terminal's foreground while it runs; afterwards the
  // terminal goes back to the group that had it.
  int RunShell(int terminal_fd, const ProgramWatch& watch) override;
};

}  // namespace telvo
