#include "platform/console_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/fake_clock.h"

namespace telvo {
namespace {

struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    path = ptsname(master);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  int master = -1;
  std::string path;
};

TEST(ConsolePorts, ChoosesTheTerminalNamedUnlessItIsTheCallersLine) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  // Another descriptor on the same device, as the caller's line would be.
  const int line_fd = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(line_fd, 0);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);

  struct Case {
    std::string setting;
    std::vector<int> caller_fds;
    bool terminal;
  };
  const Case cases[] = {
      {"none", {}, false},
      {"NONE", {sv[0]}, false},
      {"/nonexistent/tty", {}, false},
      {pty.path, {}, true},
      {pty.path, {sv[0]}, true},
      {pty.path, {sv[0], line_fd}, false},
  };
  FakeClock clock;
  for (const Case& c : cases) {
    auto getenv = [&](const char* name) -> const char* {
      return std::string(name) == "TELVO_CONSOLE" ? c.setting.c_str() : nullptr;
    };
    auto console = MakeConsole(clock, getenv, c.caller_fds);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->TerminalFd() >= 0, c.terminal) << c.setting;
    EXPECT_EQ(console->KeyFd() >= 0, c.terminal) << c.setting;
    termios modes{};
    ASSERT_EQ(tcgetattr(line_fd, &modes), 0);
    // Only a console that took the terminal may have put it in raw mode.
    EXPECT_EQ((modes.c_lflag & ECHO) == 0, c.terminal) << c.setting;
  }
  close(line_fd);
  close(sv[0]);
  close(sv[1]);
}

// With TELVO_CONSOLE unset the controlling terminal is the console, unless
// the caller is on it. /dev/tty has a device number of its own, so this needs
// a real controlling terminal: a child in a new session gets the pty as one.
TEST(ConsolePorts, ControllingTerminalUnlessItIsTheCallersLine) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    if (setsid() < 0) _exit(100);
    const int tty = open(pty.path.c_str(), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(101);
    FakeClock clock;
    auto unset = [](const char*) -> const char* { return nullptr; };
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) _exit(102);
    if (MakeConsole(clock, unset, {tty})->TerminalFd() != -1) failures |= 1;
    if (MakeConsole(clock, unset, {sv[0], tty})->TerminalFd() != -1) {
      failures |= 2;
    }
    if (MakeConsole(clock, unset, {sv[0]})->TerminalFd() < 0) failures |= 4;
    if (MakeConsole(clock, unset, {})->TerminalFd() < 0) failures |= 8;
    _exit(failures);
  }
  // Read what the child's consoles draw, so that it never blocks on output.
  int status = 0;
  const auto limit =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the child did not finish";
    }
    pollfd p{pty.master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buffer[4096];
      while (read(pty.master, buffer, sizeof buffer) > 0) {
      }
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): 1 line only, "
                                       "2 line among others, 4 socket line, "
                                       "8 local call";
}

}  // namespace
}  // namespace telvo
