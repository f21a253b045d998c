/*
 * Starts the door as a child process, in its node directory, as a board would start it. The test
 * keeps the caller's end of the line (a socket pair, a loopback TCP connection or a pty) and, when
 * asked for, the master of a console pty. The door gets the other end of the line as fd 3, and
 * TELVO_CONSOLE names the console's terminal path. PumpOnce reads whatever either end has and
 * feeds it to the matching TerminalScreen. PumpUntil repeats it up to a deadline, and CallerSees,
 * ConsoleShows and WaitForExit are conditions pumped this way. Once the child is reaped, its
 * status is kept, so the destructor and Signal leave that pid alone.
 */
#include "door_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace telvo::e2e {
namespace {

// Uses the steady clock, so a change to the wall clock cannot stretch or cut a deadline.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A connected pair of TCP sockets on loopback, as a board's listener would
// accept a caller: ends[0] is the caller's, ends[1] the door's.
void ConnectOnLoopback(int ends[2]) {
  // The zeroed address has port 0, so bind takes a free port; getsockname then reads that port
  // back for connect to use.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) !=
          0) {
    throw std::runtime_error("loopback listener");
  }
  // The connection waits in the listener's queue, so connect completes before accept takes it; the
  // listener is closed once the pair exists.
  ends[0] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ends[0] < 0 ||
      connect(ends[0], reinterpret_cast<sockaddr*>(&address), length) != 0) {
    throw std::runtime_error("loopback connect");
  }
  ends[1] = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  if (ends[1] < 0) throw std::runtime_error("loopback accept");
}

// A pty as a board opens one for a door: ends[0] the master (the caller's
// side), ends[1] the terminal the door gets, in the pty's default modes.
void OpenPty(int ends[2]) {
  // grantpt and unlockpt must succeed before ptsname's terminal can be opened.
  ends[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0) {
    throw std::runtime_error("posix_openpt");
  }
  ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ends[1] < 0) throw std::runtime_error("open pty terminal");
}

}  // namespace

// The child's argv and envp are built before fork, so between fork and execve the child makes only
// system calls.
DoorProcess::DoorProcess(std::string node_dir, DoorOptions options)
    : options_(std::move(options)) {
  int pair[2] = {-1, -1};
  // caller_pty wins over caller_tcp, and the socket pair is the default; without caller_line the
  // pair stays -1 and no line is made.
  if (options_.caller_line && options_.caller_pty) {
    OpenPty(pair);
  } else if (options_.caller_line && options_.caller_tcp) {
    ConnectOnLoopback(pair);
  } else if (options_.caller_line &&
             socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("socketpair");
  }
  // Stays "none" without a console, and that is the value TELVO_CONSOLE gets.
  std::string console_path = "none";
  if (options_.console) {
    console_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (console_fd_ < 0 || grantpt(console_fd_) != 0 ||
        unlockpt(console_fd_) != 0) {
      throw std::runtime_error("posix_openpt");
    }
    console_path = ptsname(console_fd_);
    console_path_ = console_path;
    // Read before the fork, so these are the modes from before the door could change them.
    console_modes_at_start_ = ConsoleModes();
  }

  // A clean environment: the door sees only these variables, the caller line's variable and the
  // test's own, which are appended last.
  std::vector<std::string> env_text = {"PATH=/usr/bin:/bin", "HOME=/tmp",
                                       "TERM=xterm"};
  // getenv finds the first of two: a console the test names wins.
  if (!options_.environment.contains("TELVO_CONSOLE")) {
    env_text.push_back("TELVO_CONSOLE=" + console_path);
  }
  // With the default port 2 and value, this adds TELVO_COM2=fd:3; an empty value leaves the
  // variable out.
  if (options_.caller_line && !options_.caller_line_value.empty()) {
    env_text.push_back("TELVO_COM" + std::to_string(options_.caller_port) +
                       "=" + options_.caller_line_value);
  }
  for (const auto& [name, value] : options_.environment)
    env_text.push_back(name + "=" + value);
  std::vector<std::string> arg_text = {TELVO_PROGRAM};
  arg_text.insert(arg_text.end(), options_.arguments.begin(),
                  options_.arguments.end());
  std::vector<char*> argv, envp;
  // The pointers point into arg_text and env_text, which are not changed after this, so they stay
  // valid through execve.
  for (std::string& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    setsid();  // no controlling terminal: the console is only what we name
    // Exit code 126 when the node directory cannot be entered and 127 when execve fails;
    // WaitForExit returns these as the status.
    if (chdir(node_dir.c_str()) != 0) _exit(126);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    // Both ends were opened close-on-exec, but the copy that dup2 makes is not, so only fd 3 (and
    // 0 and 1 with caller_on_stdio) reach the door.
    if (options_.caller_line) dup2(pair[1], 3);
    if (options_.caller_line && options_.caller_on_stdio) {
      dup2(pair[1], 0);
      dup2(pair[1], 1);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (options_.caller_line) {
    // The parent drops the door's end, so that once the door exits nothing else holds it, and the
    // caller's end sees end of file (EIO for a pty).
    close(pair[1]);
    caller_fd_ = pair[0];
  }
}

// The child is killed only if it was never reaped; after WaitForExit, exit_status_ is set and its
// pid may belong to another process.
DoorProcess::~DoorProcess() {
  if (pid_ > 0 && exit_status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (caller_fd_ >= 0) close(caller_fd_);
  if (console_fd_ >= 0) close(console_fd_);
}

void DoorProcess::PumpOnce(int wait_ms) {
  // poll skips entries whose descriptor is negative, so a closed caller line or a missing console
  // is left out.
  pollfd fds[2] = {{caller_fd_, POLLIN, 0}, {console_fd_, POLLIN, 0}};
  if (poll(fds, 2, wait_ms) <= 0) return;
  char buffer[4096];
  // POLLHUP is read too, so a peer that has gone away gives a read of 0, and the line is closed
  // instead of being polled again and again.
  if (caller_fd_ >= 0 && (fds[0].revents & (POLLIN | POLLHUP))) {
    ssize_t n = read(caller_fd_, buffer, sizeof buffer);
    if (n > 0) {
      caller_bytes_.append(buffer, n);
      const std::string_view got(buffer, static_cast<size_t>(n));
      caller_screen_.Feed(options_.caller_client ? options_.caller_client(got)
                                                 : std::string(got));
      // Replies from the caller's emulator, such as a cursor report, are always taken; they are
      // sent back only while the option allows it and the count is not used up, and otherwise they
      // are dropped.
      std::string answers = caller_screen_.TakeAnswers();
      if (options_.answer_ansi_probe && !answers.empty() &&
          (options_.cursor_reports < 0 ||
           cursor_reports_sent_ < options_.cursor_reports)) {
        ++cursor_reports_sent_;
        CallerTypes(answers);
      }
    } else if (n == 0 || (n < 0 && errno == EIO)) {
      // EIO: a pty master whose terminal side nobody holds open any more.
      close(caller_fd_);
      caller_fd_ = -1;
    }
  }
  if (console_fd_ >= 0 && (fds[1].revents & POLLIN)) {
    ssize_t n = read(console_fd_, buffer, sizeof buffer);
    if (n > 0) {
      console_bytes_.append(buffer, n);
      console_screen_.Feed({buffer, static_cast<size_t>(n)});
    }
    // The console's replies are taken and dropped, so the sysop's terminal never answers the door.
    console_screen_.TakeAnswers();
  }
}

bool DoorProcess::PumpUntil(const std::function<bool()>& condition,
                            int limit_ms) {
  const std::int64_t deadline = NowMs() + limit_ms;
  while (!condition()) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    // Waits at most 50 ms at a time, so the condition is checked again at least that often; with
    // 15000 ms the loop ends within one slice of the deadline.
    PumpOnce(static_cast<int>(std::min<std::int64_t>(left, 50)));
  }
  return true;
}

bool DoorProcess::CallerSees(std::string_view text, int limit_ms) {
  return PumpUntil([&] { return caller_screen_.Shows(text); }, limit_ms);
}

bool DoorProcess::ConsoleShows(std::string_view text, int limit_ms) {
  return PumpUntil([&] { return console_screen_.Shows(text); }, limit_ms);
}

void DoorProcess::CallerTypes(std::string_view bytes) {
  if (caller_fd_ < 0) return;
  // send works only on sockets, so a pty master is written to instead; for sockets, MSG_NOSIGNAL
  // turns writing to a closed peer into an error instead of SIGPIPE.
  if (options_.caller_pty) {
    [[maybe_unused]] ssize_t n = write(caller_fd_, bytes.data(), bytes.size());
  } else {
    send(caller_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
}

void DoorProcess::SysopTypes(std::string_view bytes) {
  if (console_fd_ >= 0) [[maybe_unused]]
    ssize_t n = write(console_fd_, bytes.data(), bytes.size());
}

void DoorProcess::CallerHangsUp() {
  if (caller_fd_ < 0) return;
  // Setting -1 makes later pumping and typing skip the line and keeps the destructor from closing
  // it a second time.
  close(caller_fd_);
  caller_fd_ = -1;
}

termios DoorProcess::ConsoleModes() const {
  termios modes{};
  // Opens the terminal side named by TELVO_CONSOLE, not the master, because the terminal side's
  // modes are the ones the door sets.
  if (console_path_.empty()) throw std::runtime_error("no console");
  // O_NOCTTY: the test must not make the door's console its own terminal.
  int fd = open(console_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + console_path_);
  const int got = tcgetattr(fd, &modes);
  close(fd);
  if (got != 0) throw std::runtime_error("tcgetattr " + console_path_);
  return modes;
}

void DoorProcess::Signal(int signal_number) {
  // Sent only while the child has not been reaped, so a pid that has been reused is never
  // signalled.
  if (pid_ > 0 && exit_status_ < 0) kill(pid_, signal_number);
}

int DoorProcess::WaitForExit(int limit_ms) {
  if (exit_status_ >= 0) return exit_status_;
  int status = 0;
  // Pumping while waiting keeps reading the door's output, so a door that is still writing is not
  // left waiting on a full buffer.
  bool ended = PumpUntil(
      [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit_ms);
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Marks the child as reaped, so the destructor and Signal do nothing more.
    exit_status_ = 1000;
    return -1;
  }
  // Whatever the door wrote last is still in the pipes.
  PumpOnce(0);
  // A death by signal is given as 128 plus its number: SIGKILL (9) gives 137.
  exit_status_ =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_status_;
}

// Speeds are not compared, only the four flag words and the control characters.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace telvo::e2e
