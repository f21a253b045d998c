#include "platform/console_ports.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/local_console.h"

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

}  // namespace

std::unique_ptr<Console> MakeConsole(
    Clock& clock, const std::function<const char*(const char*)>& getenv,
    const std::vector<int>& caller_line_fds) {
  const char* setting = getenv ? getenv("TELVO_CONSOLE") : nullptr;
  const char* path =
      (setting != nullptr && *setting != '\0') ? setting : "/dev/tty";
  if (strcasecmp(path, "none") == 0) {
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
