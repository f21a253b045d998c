#pragma once
// The built door started as a board would start it, in a node directory of its
// own: the caller on one end of a socket pair (handed down as fd:3), the
// sysop's console on a pty, each read through a terminal emulator.

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal_screen.h"

namespace telvo::e2e {

struct DoorOptions {
  std::vector<std::string> arguments;              // after the program name
  std::map<std::string, std::string> environment;  // added to a clean one
  bool caller_line = true;  // a socket pair, TELVO_COM<port>=fd:3
  int caller_port = 2;
  bool console = true;            // a pty as TELVO_CONSOLE, else "none"
  bool answer_ansi_probe = true;  // the caller's terminal answers ESC [6n
  // ... but only this many times (-1: always).
  int cursor_reports = -1;
  // How the caller's terminal reads what it is sent.
  Reads caller_reads = Reads::kBytes;
  // How the caller's connection reaches the door (with caller_line): a TCP
  // connection on loopback instead of a socket pair; the value of
  // TELVO_COM<port> ("" leaves it unset); also as standard input and output.
  bool caller_tcp = false;
  std::string caller_line_value = "fd:3";
  bool caller_on_stdio = false;
  // The caller's line is a pty in its default (cooked) modes instead of a
  // socket, as many boards hand a door its caller: the door gets the terminal
  // side, the test holds the master.
  bool caller_pty = false;
  // What the caller's client makes of the bytes it receives before they
  // reach its screen (a telnet client takes its commands out); unset, the
  // screen gets them all.
  std::function<std::string(std::string_view)> caller_client = nullptr;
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
  // The test's end of the caller's line, for a program that plays the
  // caller's side (a file transfer). Nothing may pump while it runs, or the
  // harness would take its bytes.
  int caller_fd() const { return caller_fd_; }
  // Every byte the sysop's terminal received, in order.
  const std::string& console_bytes() const { return console_bytes_; }
  // The console terminal's modes as the door (or a program it started) has
  // set them, read on the terminal's own side; and as they were before the
  // door started.
  termios ConsoleModes() const;
  const termios& console_modes_at_start() const {
    return console_modes_at_start_;
  }

 private:
  void PumpOnce(int wait_ms);

  DoorOptions options_;
  pid_t pid_ = -1;
  int caller_fd_ = -1;
  int console_fd_ = -1;
  int exit_status_ = -1;
  TerminalScreen caller_screen_{25, 80, options_.caller_reads};
  int cursor_reports_sent_ = 0;
  TerminalScreen console_screen_{25, 80, true};
  std::string caller_bytes_;
  std::string console_path_;
  std::string console_bytes_;
  termios console_modes_at_start_{};
};

// The modes that matter to whoever uses the terminal next.
bool SameModes(const termios& a, const termios& b);

}  // namespace telvo::e2e
