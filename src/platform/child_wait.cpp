#include "platform/child_wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace telvo {
namespace {

// The watch is asked at least this often while nothing happens.
constexpr int kWatchTickMs = 1000;
// Without a pidfd (kernels before 5.3, or no descriptor left) the end of the
// child is looked for this often.
constexpr int kNoPidfdTickMs = 100;
// How long a program told to end may take to do so before it is killed.
constexpr int kGraceMs = 2000;

// A descriptor that becomes readable when the child ends; -1 where the kernel
// offers none.
class ChildEndFd {
 public:
  // Called through syscall: glibc's own wrapper is not declared for C++ on
  // every release that has it.
  explicit ChildEndFd(pid_t pid)
      : fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
  ~ChildEndFd() {
    if (fd_ >= 0) close(fd_);
  }
  ChildEndFd(const ChildEndFd&) = delete;
  ChildEndFd& operator=(const ChildEndFd&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

int PollOnce(pollfd* fds, nfds_t count, int timeout_ms) {
  int ready;
  do {
    ready = poll(fds, count, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  return ready;
}

// True when the child has ended within timeout_ms; it is not reaped.
bool EndsWithin(pid_t pid, const ChildEndFd& end, int timeout_ms) {
  if (end.fd() >= 0) {
    pollfd ready{end.fd(), POLLIN, 0};
    return PollOnce(&ready, 1, timeout_ms) > 0;
  }
  for (int waited = 0;; waited += kNoPidfdTickMs) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info,
               WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    if (waited >= timeout_ms) return false;
    PollOnce(nullptr, 0, kNoPidfdTickMs);
  }
}

// The program and whatever it started are told what a hang-up tells them
// (SIGHUP, and SIGTERM for those that ignore it), continued if stopped, and
// killed when still there after the grace period. The child is reaped last:
// until then its number still names the group, so the kill cannot reach a
// stranger that happens to get the number.
int EndGroup(pid_t pid, const ChildEndFd& end) {
  kill(-pid, SIGHUP);
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);
  EndsWithin(pid, end, kGraceMs);
  kill(-pid, SIGKILL);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return kProgramAbandoned;
}

}  // namespace

int WaitForChild(pid_t pid, const ChildWaitOptions& options,
                 const ProgramWatch& watch) {
  ChildEndFd end(pid);
  int wake_fd = watch.wake_fd;
  bool woken = false;
  const int wait_flags =
      WNOHANG | (options.continue_when_stopped ? WUNTRACED : 0);
  for (;;) {
    int status;
    const pid_t got = waitpid(pid, &status, wait_flags);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      if (WIFSTOPPED(status)) {
        if (options.foreground_terminal_fd >= 0)
          tcsetpgrp(options.foreground_terminal_fd, pid);
        kill(-pid, SIGCONT);
      }
      continue;
    }
    if (watch.call_is_over && watch.call_is_over()) return EndGroup(pid, end);
    // A wake that did not end the call would wake every poll from now on.
    if (woken) wake_fd = -1;

    pollfd events[2] = {{end.fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    PollOnce(events, 2, end.fd() >= 0 ? kWatchTickMs : kNoPidfdTickMs);
    woken = events[1].revents != 0;
  }
}

}  // namespace telvo
