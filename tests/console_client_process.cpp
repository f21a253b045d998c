/*
 * Runs telvo-console as a child on a fresh pseudo-terminal and reads its output through a 25x80
 * terminal emulator. The constructor opens and sizes the pty master, records the slave's modes,
 * then forks. Drain, AwaitOutput and AwaitExit all pull the master's output into bytes_ and
 * screen_, so every wait keeps the emulator current. ExitStatus reaps the child once and caches
 * the result, which the destructor checks before killing. After HangUp closes the master, nothing
 * more is read or written.
 */
#include "console_client_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace telvo::e2e {

ConsoleClientProcess::ConsoleClientProcess(
    const std::vector<std::string>& arguments, uid_t run_as) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("posix_openpt");
  }
  slave_path_ = ptsname(master_);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // Sized before the fork, so the program finds 25 rows by 80 columns from the start, matching
  // screen_.
  ioctl(master_, TIOCSWINSZ, &size);
  // Taken before the child exists, so a test can compare the modes the program leaves behind.
  modes_at_start_ = Modes();

  std::vector<std::string> arg_text = {TELVO_CONSOLE_PROGRAM};
  arg_text.insert(arg_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Only PATH and TERM reach the program.
  char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"),
                  const_cast<char*>("TERM=xterm"), nullptr};

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // A session of its own, with the pty as its controlling terminal.
    setsid();
    // Opened after setsid, so this slave becomes the new session's controlling terminal; exit
    // codes 126, 125 and 127 tell the open, the identity change and the exec apart.
    const int slave = open(slave_path_.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (run_as != static_cast<uid_t>(-1)) {
      // Groups and gid go before uid, because after setuid the process may no longer change them.
      if (setgroups(0, nullptr) != 0 || setgid(run_as) != 0 ||
          setuid(run_as) != 0) {
        _exit(125);
      }
    }
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
}

ConsoleClientProcess::~ConsoleClientProcess() {
  // Only an unreaped child is killed; once reaped, its pid could belong to another process.
  if (pid_ > 0 && !exit_status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void ConsoleClientProcess::Drain() {
  char buffer[4096];
  while (master_ >= 0) {
    pollfd p{master_, POLLIN, 0};
    // Never blocks: it stops when nothing is ready, or on end of file or a read error, such as
    // after the child closes its side.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    bytes_.append(buffer, static_cast<std::size_t>(n));
    screen_.Feed({buffer, static_cast<std::size_t>(n)});
    screen_.TakeAnswers();
  }
}

bool ConsoleClientProcess::AwaitBytes(std::string_view marker, std::size_t from,
                                      int limit_ms) {
  return AwaitOutput(
      [&](const std::string& bytes) {
        return bytes.find(marker, from) != std::string::npos;
      },
      limit_ms);
}

bool ConsoleClientProcess::AwaitOutput(
    const std::function<bool(const std::string&)>& done, int limit_ms) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    Drain();
    if (done(bytes_)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // After HangUp nothing more can arrive, so the wait gives up.
    if (left <= 0 || master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

void ConsoleClientProcess::Types(std::string_view bytes) {
  if (master_ >= 0) [[maybe_unused]]
    ssize_t n = write(master_, bytes.data(), bytes.size());
}

void ConsoleClientProcess::HangUp() {
  Drain();
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::optional<int> ConsoleClientProcess::ExitStatus() {
  Drain();
  if (exit_status_) return exit_status_;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  // Drained again after reaping, so output written just before the exit is in bytes_.
  Drain();
  // A signal death maps to 128 plus the signal number, so SIGKILL gives 137.
  exit_status_ =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_status_;
}

std::optional<int> ConsoleClientProcess::AwaitExit(int limit_ms) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!ExitStatus() && std::chrono::steady_clock::now() < deadline) {
    // Woken by output or a hang-up of the terminal; a short poll otherwise,
    // since an ended child makes no descriptor ready.
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, 20);
  }
  return exit_status_;
}

termios ConsoleClientProcess::Modes() const {
  termios modes{};
  // O_NOCTTY keeps the test process from taking the slave as its own terminal.
  const int fd = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("open " + slave_path_);
  const int got = tcgetattr(fd, &modes);
  close(fd);
  if (got != 0) throw std::runtime_error("tcgetattr " + slave_path_);
  return modes;
}

}  // namespace telvo::e2e
