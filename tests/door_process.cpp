#include "door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace telvo::e2e {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

DoorProcess::DoorProcess(std::string node_dir, DoorOptions options)
    : options_(std::move(options)) {
  int pair[2] = {-1, -1};
  if (options_.caller_line && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("socketpair");
  }
  std::string console_path = "none";
  if (options_.console) {
    console_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (console_fd_ < 0 || grantpt(console_fd_) != 0 || unlockpt(console_fd_) != 0) {
      throw std::runtime_error("posix_openpt");
    }
    console_path = ptsname(console_fd_);
  }

  std::vector<std::string> env_text = {"PATH=/usr/bin:/bin", "TELVO_CONSOLE=" + console_path,
                                       "HOME=/tmp", "TERM=xterm"};
  if (options_.caller_line) {
    env_text.push_back("TELVO_COM" + std::to_string(options_.caller_port) + "=fd:3");
  }
  for (const auto& [name, value] : options_.environment) env_text.push_back(name + "=" + value);
  std::vector<std::string> arg_text = {TELVO_PROGRAM};
  arg_text.insert(arg_text.end(), options_.arguments.begin(), options_.arguments.end());
  std::vector<char*> argv, envp;
  for (std::string& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    setsid();  // no controlling terminal: the console is only what we name
    if (chdir(node_dir.c_str()) != 0) _exit(126);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (options_.caller_line) dup2(pair[1], 3);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (options_.caller_line) {
    close(pair[1]);
    caller_fd_ = pair[0];
  }
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0 && exit_status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (caller_fd_ >= 0) close(caller_fd_);
  if (console_fd_ >= 0) close(console_fd_);
}

void DoorProcess::PumpOnce(int wait_ms) {
  pollfd fds[2] = {{caller_fd_, POLLIN, 0}, {console_fd_, POLLIN, 0}};
  if (poll(fds, 2, wait_ms) <= 0) return;
  char buffer[4096];
  if (caller_fd_ >= 0 && (fds[0].revents & (POLLIN | POLLHUP))) {
    ssize_t n = read(caller_fd_, buffer, sizeof buffer);
    if (n > 0) {
      caller_bytes_.append(buffer, n);
      caller_screen_.Feed({buffer, static_cast<size_t>(n)});
      std::string answers = caller_screen_.TakeAnswers();
      if (options_.answer_ansi_probe && !answers.empty()) CallerTypes(answers);
    } else if (n == 0) {
      close(caller_fd_);
      caller_fd_ = -1;
    }
  }
  if (console_fd_ >= 0 && (fds[1].revents & POLLIN)) {
    ssize_t n = read(console_fd_, buffer, sizeof buffer);
    if (n > 0) console_screen_.Feed({buffer, static_cast<size_t>(n)});
    console_screen_.TakeAnswers();
  }
}

bool DoorProcess::PumpUntil(const std::function<bool()>& condition, int limit_ms) {
  const std::int64_t deadline = NowMs() + limit_ms;
  while (!condition()) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0) return false;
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
  if (caller_fd_ >= 0) send(caller_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void DoorProcess::SysopTypes(std::string_view bytes) {
  if (console_fd_ >= 0) [[maybe_unused]] ssize_t n = write(console_fd_, bytes.data(), bytes.size());
}

void DoorProcess::CallerHangsUp() {
  if (caller_fd_ < 0) return;
  close(caller_fd_);
  caller_fd_ = -1;
}

void DoorProcess::Signal(int signal_number) {
  if (pid_ > 0 && exit_status_ < 0) kill(pid_, signal_number);
}

int DoorProcess::WaitForExit(int limit_ms) {
  if (exit_status_ >= 0) return exit_status_;
  int status = 0;
  bool ended = PumpUntil(
      [&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit_ms);
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exit_status_ = 1000;
    return -1;
  }
  // Whatever the door wrote last is still in the pipes.
  PumpOnce(0);
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_status_;
}

}  // namespace telvo::e2e
