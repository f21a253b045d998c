/*
 * Turns a port number and its TELVO_COMn variable, or a descriptor a board hands down, into an
 * unopened Line of the right kind, and lists every descriptor the four variables could name.
 * MakeLine and PossibleLineDescriptors read the same forms in the same order (stdio, fd:N,
 * telnet:N, a path starting with /), and an empty value means /dev/ttyS<n-1> in both, so the list
 * covers any line MakeLine could build. MakeHandedDownLine checks the line against the console's
 * terminal before building it.
 */
#include "platform/line_ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string_view>

#include "errors/run_time_error.h"
#include "platform/fd_line.h"
#include "platform/serial_line.h"
#include "platform/telnet_line.h"

namespace telvo {
namespace {

// The descriptor N of a "<prefix>N" value: plain decimal digits only.
std::optional<int> DescriptorAfter(std::string_view text,
                                   std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  std::string_view digits = text.substr(prefix.size());
  int fd = -1;
  auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  // from_chars accepts a leading minus for int, so it is refused here; a value too big for int
  // fails with an error, and trailing text such as "3x" leaves end short of the end.
  if (digits.empty() || digits.front() == '-' || error != std::errc() ||
      end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return fd;
}

// Whether two descriptors lead to one terminal. A console opened as /dev/tty
// has that name's device number whatever terminal it stands for, so a
// controlling terminal is known by its session instead.
bool SameTerminal(int a, int b) {
  struct stat first, second;
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  // Two opens of one character device carry the same device number.
  if (S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
      first.st_rdev == second.st_rdev) {
    return true;
  }
  if (!isatty(a) || !isatty(b)) return false;
  // tcgetsid gives -1 for a terminal that is no controlling terminal, so two such terminals are
  // never matched by session.
  const pid_t session = tcgetsid(a);
  return session != -1 && session == tcgetsid(b);
}

}  // namespace

std::unique_ptr<Line> MakeLine(
    int port, const std::function<std::string(const std::string&)>& getenv) {
  if (port < 1 || port > 4) return nullptr;
  const std::string name = "TELVO_COM" + std::to_string(port);
  const std::string value = getenv(name);
  if (value.empty()) {
    return std::make_unique<SerialLine>("/dev/ttyS" + std::to_string(port - 1));
  }
  if (value == "stdio") return std::make_unique<FdLine>(0, 1);
  if (std::optional<int> fd = DescriptorAfter(value, "fd:")) {
    return std::make_unique<FdLine>(*fd, *fd);
  }
  if (std::optional<int> fd = DescriptorAfter(value, "telnet:")) {
    return std::make_unique<TelnetLine>(*fd);
  }
  // Tried last, so "stdio" and the prefixed forms never count as paths; anything else, such as
  // "ttyS0" or "STDIO", throws.
  if (value.starts_with("/")) return std::make_unique<SerialLine>(value);
  throw RunTimeError(kErrBadFileName,
                     name + "=" + value +
                         " is not a device path, \"stdio\", \"fd:N\" or "
                         "\"telnet:N\"");
}

std::unique_ptr<Line> MakeHandedDownLine(bool telnet, int fd, int console_fd) {
  // F_GETFD fails on a descriptor that is not open (or -1); then descriptors 0 and 1, which the
  // line will use, are the ones checked against the console.
  const bool open = fd >= 0 && fcntl(fd, F_GETFD) >= 0;
  for (int line_fd : open ? std::vector<int>{fd} : std::vector<int>{0, 1}) {
    if (console_fd >= 0 && SameTerminal(line_fd, console_fd)) {
      throw RunTimeError(
          kErrBadFileName,
          "The caller's line (descriptor " + std::to_string(line_fd) +
              ") is the local console's terminal; set TELVO_CONSOLE to the "
              "sysop's terminal or \"none\"");
    }
  }
  if (!open) return std::make_unique<FdLine>(0, 1);
  if (telnet) return std::make_unique<TelnetLine>(fd);
  return std::make_unique<FdLine>(fd, fd);
}

std::vector<int> PossibleLineDescriptors(
    const std::function<std::string(const std::string&)>& getenv) {
  std::vector<int> fds;
  for (int port = 1; port <= 4; ++port) {
    std::string value = getenv("TELVO_COM" + std::to_string(port));
    if (value.empty()) value = "/dev/ttyS" + std::to_string(port - 1);
    if (value == "stdio") {
      fds.push_back(0);
      fds.push_back(1);
    } else if (std::optional<int> fd = DescriptorAfter(value, "fd:")) {
      fds.push_back(*fd);
    } else if (std::optional<int> fd = DescriptorAfter(value, "telnet:")) {
      fds.push_back(*fd);
    } else if (value.starts_with("/")) {
      // O_PATH opens the node without opening the device; a path that does not exist adds nothing,
      // and so does a value of no accepted form, such as "none".
      int fd = open(value.c_str(), O_PATH | O_CLOEXEC);
      if (fd >= 0) fds.push_back(fd);
    }
  }
  return fds;
}

}  // namespace telvo
