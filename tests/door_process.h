#pragma once
// The built door started as a board would start it, in a node directory of its
// own: the caller on one end of a socket pair (handed down as fd:3), the sysop's
// console on a pty, each read through a terminal emulator.

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal_screen.h"

namespace telvo::e2e {

struct DoorOptions {
  std::vector<std::string> arguments;          // after the program name
  std::map<std::string, std::string> environment;  // added to a clean one
  bool caller_line = true;    // a socket pair, TELVO_COM<port>=fd:3
  int caller_port = 2;
  bool console = true;        // a pty as TELVO_CONSOLE, else "none"
  bool answer_ansi_probe = true;  // the caller's terminal answers ESC [6n
};

class DoorProcess {
 public:
  DoorProcess(std::string node_dir, DoorOptions options);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Reads both screens until the condition holds or the limit passes; false
  // when the limit passed first.
  bool PumpUntil(const std::function<bool()>& condition, int limit_ms = 15000);
  bool CallerSees(std::string_view text, int limit_ms = 15000);
  bool ConsoleShows(std::string_view text, int limit_ms = 15000);

  void CallerTypes(std::string_view bytes);
  void SysopTypes(std::string_view bytes);
  // The caller's end of the line goes away.
  void CallerHangsUp();
  // A signal from the board (SIGTERM, SIGHUP).
  void Signal(int signal_number);

  // Waits for the door to end (pumping output) and returns its exit status,
  // or -1 when it did not end in time (it is killed then).
  int WaitForExit(int limit_ms = 20000);

  pid_t pid() const { return pid_; }
  TerminalScreen& caller_screen() { return caller_screen_; }
  TerminalScreen& console_screen() { return console_screen_; }
  // Every byte the caller received, in order.
  const std::string& caller_bytes() const { return caller_bytes_; }

 private:
  void PumpOnce(int wait_ms);

  DoorOptions options_;
  pid_t pid_ = -1;
  int caller_fd_ = -1;
  int console_fd_ = -1;
  int exit_status_ = -1;
  TerminalScreen caller_screen_{25, 80, false};
  TerminalScreen console_screen_{25, 80, true};
  std::string caller_bytes_;
};

}  // namespace telvo::e2e
