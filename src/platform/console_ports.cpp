#include "platform/console_ports.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/console_listener.h"
#include "platform/console_protocol.h"
#include "platform/local_console.h"
#include "platform/socket_console.h"

namespace telvo {
namespace {

// Whether two descriptors lead to the same terminal. Names cannot tell (one
// device has many), and /dev/tty carries its own device number whatever
// terminal it stands for; so compare the devices, and for a controlling
// terminal the session it belongs to: a session has only one.
bool SameTerminal(int a, int b) {
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev) {
    return true;
  }
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  if (!isatty(a) || !isatty(b)) return false;
  const pid_t session_a = tcgetsid(a);
  return session_a != -1 && session_a == tcgetsid(b);
}

std::string WorkingDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
}

}  // namespace

std::string ConsoleSocketPath(std::string_view setting,
                              const std::string& node_dir) {
  constexpr std::string_view kSocket = "socket";
  if (setting.size() < kSocket.size() ||
      strncasecmp(setting.data(), kSocket.data(), kSocket.size()) != 0) {
    return "";
  }
  std::string_view rest = setting.substr(kSocket.size());
  std::string path;
  if (rest.empty()) {
    path = std::string(kConsoleSocketName);
  } else if (rest.front() == ':' && rest.size() > 1) {
    path = std::string(rest.substr(1));
  } else {
    return "";
  }
  if (path.front() != '/') path = node_dir + "/" + path;
  return path;
}

std::unique_ptr<Console> MakeConsole(
    Clock& clock, const std::function<const char*(const char*)>& getenv,
    const std::vector<int>& caller_line_fds, NodeStatusSource status) {
  const char* setting = getenv ? getenv("TELVO_CONSOLE") : nullptr;
  const char* path =
      (setting != nullptr && *setting != '\0') ? setting : "/dev/tty";
  if (strcasecmp(path, "none") == 0) {
    return std::make_unique<LocalConsole>(-1, clock);
  }
  // The node directory is the working directory the board starts us in; the
  // path is kept absolute so the socket file goes whatever happens later.
  const std::string socket_path = ConsoleSocketPath(path, WorkingDirectory());
  if (!socket_path.empty()) {
    std::string error;
    std::unique_ptr<ConsoleListener> listener =
        ConsoleListener::Open(socket_path, error);
    if (listener) {
      return std::make_unique<SocketConsole>(std::move(listener), clock,
                                             std::move(status));
    }
    // The call goes on without a sysop's console rather than not at all.
    std::fprintf(stderr, "telvo: no console socket: %s\n", error.c_str());
    return std::make_unique<LocalConsole>(-1, clock);
  }
  int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    for (int caller_fd : caller_line_fds) {
      if (caller_fd >= 0 && SameTerminal(fd, caller_fd)) {
        close(fd);
        fd = -1;
        break;
      }
    }
  }
  return std::make_unique<LocalConsole>(fd, clock);
}

}  // namespace telvo
