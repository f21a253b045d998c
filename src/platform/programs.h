#pragma once
// Starting external programs: always with an argument vector, never through a
// shell, so nothing a caller typed is ever read by one.

#include <string>
#include <vector>

namespace telvo {

struct ProgramIo {
  int stdin_fd = -1;   // -1: /dev/null
  int stdout_fd = -1;  // -1: /dev/null
  int stderr_fd = -1;  // -1: same as stdout
};

class Programs {
 public:
  virtual ~Programs() = default;
  // Runs argv[0] (a path; a script without "#!" goes to /bin/sh) and waits for
  // it. Returns its exit status, or -1 when it could not be started.
  virtual int Run(const std::vector<std::string>& argv, const ProgramIo& io) = 0;
  // Runs $SHELL (or /bin/sh) interactively on the given terminal.
  virtual int RunShell(int terminal_fd) = 0;
};

}  // namespace telvo
