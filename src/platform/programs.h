#pragma once
// Starting external programs: always with an argument vector, never through a
// shell, so nothing a caller typed is ever read by one.

#include <functional>
#include <string>
#include <vector>

namespace telvo {

struct ProgramIo {
  int stdin_fd = -1;   // -1: /dev/null
  int stdout_fd = -1;  // -1: /dev/null
  int stderr_fd = -1;  // -1: same as stdout
};

// Ends the wait for a program before it ends by itself: a transfer or a fax
// program that never finishes must not keep a node whose call is over.
struct ProgramWatch {
  // Becomes readable when call_is_over should be asked at once (the board's
  // stop request); -1 when there is none.
  int wake_fd = -1;
  // Asked when woken and about once a second; true ends the program, and
  // whatever it started, and the wait.
  std::function<bool()> call_is_over;
};

// What Run and RunShell return when the watch ended the program.
inline constexpr int kProgramAbandoned = -2;

class Programs {
 public:
  virtual ~Programs() = default;
  // Runs argv[0] (a path; a script without "#!" goes to /bin/sh) and waits for
  // it. Returns its exit status, -1 when it could not be started, or
  // kProgramAbandoned.
  virtual int Run(const std::vector<std::string>& argv, const ProgramIo& io,
                  const ProgramWatch& watch) = 0;
  // Runs $SHELL (or /bin/sh) interactively on the given terminal.
  virtual int RunShell(int terminal_fd, const ProgramWatch& watch) = 0;
};

}  // namespace telvo
