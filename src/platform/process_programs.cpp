#include "platform/process_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/child_wait.h"

namespace telvo {
namespace {

// Where the child stands before exec. It always leads a process group of its
// own, so that ending it reaches whatever it started.
enum class TerminalRole {
  kOwnGroup,
  // One of its standard streams is the door's controlling terminal: its group
  // also becomes the terminal's foreground group.
  kForegroundGroup,
  // The terminal belongs to no session of ours: the child starts a session
  // and takes the terminal as its controlling terminal when it is free.
  kNewSession,
};

// Everything the child needs, prepared before fork: after fork the child may
// only make async-signal-safe calls (another thread may hold malloc's lock).
struct ChildPlan {
  int std_fds[3] = {-1, -1, -1};
  int error_fd = -1;  // write end of a close-on-exec pipe that carries errno
  TerminalRole terminal = TerminalRole::kOwnGroup;
  int terminal_stream = 0;  // which of the standard three is the terminal
  char* const* argv = nullptr;
  char* const* sh_argv = nullptr;  // the same program run by /bin/sh
  int max_fd = 0;                  // for closing by hand without close_range
};

// The argument vectors for exec, pointing into the caller's strings.
struct ExecVectors {
  explicit ExecVectors(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // "--" keeps a program name that starts with a dash from being read as an
    // option of the shell.
    sh_argv.push_back(const_cast<char*>("/bin/sh"));
    sh_argv.push_back(const_cast<char*>("--"));
    sh_argv.insert(sh_argv.end(), argv.begin(), argv.end());
  }
  std::vector<char*> argv;
  std::vector<char*> sh_argv;
};

void CloseRange(int low, int high, int max_fd) {
  if (low > high) return;
  if (close_range(static_cast<unsigned>(low), static_cast<unsigned>(high), 0) ==
      0)
    return;
  for (int fd = low; fd <= high && fd < max_fd; ++fd) close(fd);
}

// Tells the parent why the child could not become the program, and leaves
// without running any more of the door's code.
[[noreturn]] void ReportAndExit(int error_fd) {
  int err = errno;
  ssize_t ignored = write(error_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

[[noreturn]] void ExecChild(const ChildPlan& plan) {
  int error_fd = plan.error_fd;
  // The error pipe and the sources are lifted above the standard three first,
  // so that dup2 below never overwrites one that is still needed (the door may
  // pass its own 0, 1 or 2, or have them closed).
  int lifted_error_fd = fcntl(error_fd, F_DUPFD_CLOEXEC, 3);
  if (lifted_error_fd < 0) ReportAndExit(error_fd);
  error_fd = lifted_error_fd;

  int lifted[3];
  for (int i = 0; i < 3; ++i) {
    lifted[i] = fcntl(plan.std_fds[i], F_DUPFD_CLOEXEC, 3);
    if (lifted[i] < 0) ReportAndExit(error_fd);
  }
  for (int i = 0; i < 3; ++i) {
    if (dup2(lifted[i], i) < 0) ReportAndExit(error_fd);
  }

  switch (plan.terminal) {
    case TerminalRole::kOwnGroup:
      if (setpgid(0, 0) < 0) ReportAndExit(error_fd);
      break;
    case TerminalRole::kForegroundGroup:
      // The parent blocks SIGTTOU, so this works from a background group too.
      // Doing it here rather than in the parent means the program is in the
      // foreground from its first instruction; a job-control shell that finds
      // itself in the background stops itself and would never run.
      if (setpgid(0, 0) < 0) ReportAndExit(error_fd);
      if (tcsetpgrp(plan.terminal_stream, getpid()) < 0)
        ReportAndExit(error_fd);
      break;
    case TerminalRole::kNewSession:
      if (setsid() < 0) ReportAndExit(error_fd);
      (void)ioctl(STDIN_FILENO, TIOCSCTTY, 0);
      break;
  }

  // Everything but the standard three goes; the error pipe closes on exec.
  CloseRange(3, error_fd - 1, plan.max_fd);
  CloseRange(error_fd + 1, INT_MAX, plan.max_fd);

  // Exec keeps ignored signals ignored (the door ignores SIGPIPE), and the mask
  // as it is: a program expects neither.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  execv(plan.argv[0], plan.argv);
  if (errno == ENOEXEC && plan.sh_argv != nullptr) {
    execv("/bin/sh", plan.sh_argv);
  }
  ReportAndExit(error_fd);
}

// Starts the child and waits until it has exec'd. Returns its pid, or -1 when
// it could not be started (the child is reaped then).
pid_t Spawn(ChildPlan& plan) {
  rlimit limit{};
  plan.max_fd = getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
                        limit.rlim_cur != RLIM_INFINITY &&
                        limit.rlim_cur < static_cast<rlim_t>(INT_MAX)
                    ? static_cast<int>(limit.rlim_cur)
                    : 65536;
  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) < 0) return -1;
  plan.error_fd = error_pipe[1];

  pid_t pid = fork();
  if (pid == 0) ExecChild(plan);
  close(error_pipe[1]);
  if (pid < 0) {
    close(error_pipe[0]);
    return -1;
  }

  // The pipe closes empty on a successful exec; a failure sends errno first.
  int child_errno = 0;
  ssize_t got;
  do {
    got = read(error_pipe[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  close(error_pipe[0]);
  if (got == 0) return pid;

  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  errno = child_errno;
  return -1;
}

// Lends the foreground of the door's controlling terminal to the child's
// group and takes it back afterwards. A process outside the foreground group
// that changes it is sent SIGTTOU, which would stop the door; blocked, the
// change simply happens. The child inherits the blocked signal for its own
// tcsetpgrp and clears its mask before exec.
class ForegroundLoan {
 public:
  // terminal_fd -1 lends nothing.
  explicit ForegroundLoan(int terminal_fd) : terminal_fd_(terminal_fd) {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &saved_mask_);
    // tcgetpgrp succeeds only on the door's own controlling terminal.
    if (terminal_fd_ >= 0) owner_ = tcgetpgrp(terminal_fd_);
  }
  ~ForegroundLoan() {
    if (owner_ >= 0) tcsetpgrp(terminal_fd_, owner_);
    pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  ForegroundLoan(const ForegroundLoan&) = delete;
  ForegroundLoan& operator=(const ForegroundLoan&) = delete;

  // True when the terminal is the door's controlling terminal.
  bool Lendable() const { return owner_ >= 0; }

 private:
  int terminal_fd_;
  pid_t owner_ = -1;
  sigset_t saved_mask_;
};

// The standard stream (0, 1 or 2) that is a terminal whose foreground the
// door holds, or -1. A program of a background group that reads it, or sets
// its modes, would be stopped.
int ForegroundStream(const int (&fds)[3]) {
  for (int i = 0; i < 3; ++i) {
    if (isatty(fds[i]) && tcgetpgrp(fds[i]) == getpgrp()) return i;
  }
  return -1;
}

// Clears O_NONBLOCK on the child's descriptors while it runs and puts it back
// afterwards. The child shares the door's open file descriptions, flags
// included, and programs such as rz and sz fail on a non-blocking stdin; the
// door reads nothing from them meanwhile.
class BlockingWhileRunning {
 public:
  explicit BlockingWhileRunning(const int (&fds)[3]) {
    for (int fd : fds) {
      bool seen = false;
      for (int i = 0; i < count_; ++i) seen = seen || fds_[i] == fd;
      if (seen) continue;
      int flags = fcntl(fd, F_GETFL);
      if (flags < 0 || !(flags & O_NONBLOCK)) continue;
      if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        fds_[count_] = fd;
        flags_[count_++] = flags;
      }
    }
  }
  ~BlockingWhileRunning() {
    for (int i = 0; i < count_; ++i) fcntl(fds_[i], F_SETFL, flags_[i]);
  }
  BlockingWhileRunning(const BlockingWhileRunning&) = delete;
  BlockingWhileRunning& operator=(const BlockingWhileRunning&) = delete;

 private:
  int fds_[3] = {-1, -1, -1};
  int flags_[3] = {0, 0, 0};
  int count_ = 0;
};

// Holds a descriptor of /dev/null while a program that needs one runs.
class DevNull {
 public:
  ~DevNull() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() {
    if (fd_ < 0) fd_ = open("/dev/null", O_RDWR | O_CLOEXEC);
    return fd_;
  }

 private:
  int fd_ = -1;
};

}  // namespace

int ProcessPrograms::Run(const std::vector<std::string>& argv,
                         const ProgramIo& io, const ProgramWatch& watch) {
  if (argv.empty() || argv[0].empty()) return -1;
  DevNull dev_null;
  ChildPlan plan;
  plan.std_fds[0] = io.stdin_fd >= 0 ? io.stdin_fd : dev_null.Get();
  plan.std_fds[1] = io.stdout_fd >= 0 ? io.stdout_fd : dev_null.Get();
  plan.std_fds[2] = io.stderr_fd >= 0 ? io.stderr_fd : plan.std_fds[1];
  if (plan.std_fds[0] < 0 || plan.std_fds[1] < 0) return -1;

  ExecVectors vectors(argv);
  plan.argv = vectors.argv.data();
  plan.sh_argv = vectors.sh_argv.data();
  const int terminal_stream = ForegroundStream(plan.std_fds);
  ForegroundLoan loan(terminal_stream >= 0 ? plan.std_fds[terminal_stream]
                                           : -1);
  if (loan.Lendable()) {
    plan.terminal = TerminalRole::kForegroundGroup;
    plan.terminal_stream = terminal_stream;
  }
  BlockingWhileRunning blocking(plan.std_fds);
  pid_t pid = Spawn(plan);
  if (pid < 0) return -1;
  return WaitForChild(pid, {}, watch);
}

int ProcessPrograms::RunShell(int terminal_fd, const ProgramWatch& watch) {
  if (terminal_fd < 0) return -1;
  const char* shell = std::getenv("SHELL");
  std::vector<std::string> argv{shell != nullptr && *shell != '\0' ? shell
                                                                   : "/bin/sh"};
  ExecVectors vectors(argv);

  ForegroundLoan loan(terminal_fd);
  ChildPlan plan;
  plan.std_fds[0] = plan.std_fds[1] = plan.std_fds[2] = terminal_fd;
  plan.terminal = loan.Lendable() ? TerminalRole::kForegroundGroup
                                  : TerminalRole::kNewSession;
  plan.argv = vectors.argv.data();
  plan.sh_argv = vectors.sh_argv.data();

  BlockingWhileRunning blocking(plan.std_fds);
  pid_t pid = Spawn(plan);
  if (pid < 0) return -1;
  return WaitForChild(
      pid,
      {.continue_when_stopped = true,
       .foreground_terminal_fd = loan.Lendable() ? terminal_fd : -1},
      watch);
}

}  // namespace telvo
