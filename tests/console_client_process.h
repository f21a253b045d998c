#pragma once
// telvo-console run as a sysop runs it from an ssh session: on a terminal of
// its own (a pty), read through a terminal emulator.

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_screen.h"

namespace telvo::e2e {

class ConsoleClientProcess {
 public:
  // run_as: another user id to run as (the test must be root), or -1.
  explicit ConsoleClientProcess(const std::vector<std::string>& arguments,
                                uid_t run_as = static_cast<uid_t>(-1));
  ~ConsoleClientProcess();
  ConsoleClientProcess(const ConsoleClientProcess&) = delete;
  ConsoleClientProcess& operator=(const ConsoleClientProcess&) = delete;

  // Takes whatever the program has written so far, without waiting.
  void Drain();
  // Waits up to limit_ms for output that holds `marker` at or after `from`
  // in bytes(); false when the limit passed first.
  bool AwaitBytes(std::string_view marker, std::size_t from, int limit_ms);
  // Waits up to limit_ms until done(bytes()) holds.
  bool AwaitOutput(const std::function<bool(const std::string&)>& done,
                   int limit_ms);
  void Types(std::string_view bytes);
  // The terminal goes away, as when the sysop's ssh session drops.
  void HangUp();

  // The exit status once the program has ended (reaped then), else nothing.
  std::optional<int> ExitStatus();
  // Waits up to limit_ms for the program to end.
  std::optional<int> AwaitExit(int limit_ms);

  TerminalScreen& screen() { return screen_; }
  const std::string& bytes() const { return bytes_; }
  termios Modes() const;
  const termios& modes_at_start() const { return modes_at_start_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string slave_path_;
  std::optional<int> exit_status_;
  TerminalScreen screen_{25, 80, true};
  std::string bytes_;
  termios modes_at_start_{};
};

}  // namespace telvo::e2e
