#include "platform/line_ports.h"

#include <fcntl.h>

#include <charconv>
#include <string_view>

#include "lowlevel/run_time_error.h"
#include "platform/fd_line.h"
#include "platform/serial_line.h"

namespace telvo {

std::unique_ptr<Line> MakeLine(
    int port, const std::function<std::string(const std::string&)>& getenv) {
  if (port < 1 || port > 4) return nullptr;
  const std::string name = "TELVO_COM" + std::to_string(port);
  const std::string value = getenv(name);
  if (value.empty()) {
    return std::make_unique<SerialLine>("/dev/ttyS" + std::to_string(port - 1));
  }
  if (value == "stdio") return std::make_unique<FdLine>(0, 1);
  std::string_view text = value;
  if (text.starts_with("fd:")) {
    std::string_view digits = text.substr(3);
    int fd = -1;
    auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (!digits.empty() && digits.front() != '-' && error == std::errc() &&
        end == digits.data() + digits.size()) {
      return std::make_unique<FdLine>(fd, fd);
    }
  } else if (text.starts_with("/")) {
    return std::make_unique<SerialLine>(value);
  }
  throw RunTimeError(
      kErrBadFileName,
      name + "=" + value + " is not a device path, \"stdio\" or \"fd:N\"");
}

}  // namespace telvo

namespace telvo {

std::vector<int> PossibleLineDescriptors(
    const std::function<std::string(const std::string&)>& getenv) {
  std::vector<int> fds;
  for (int port = 1; port <= 4; ++port) {
    std::string value = getenv("TELVO_COM" + std::to_string(port));
    if (value.empty()) value = "/dev/ttyS" + std::to_string(port - 1);
    if (value == "stdio") {
      fds.push_back(0);
      fds.push_back(1);
    } else if (value.starts_with("fd:")) {
      int fd = -1;
      std::string_view digits = std::string_view(value).substr(3);
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
      if (error == std::errc() && fd >= 0) fds.push_back(fd);
    } else if (value.starts_with("/")) {
      int fd = open(value.c_str(), O_PATH | O_CLOEXEC);
      if (fd >= 0) fds.push_back(fd);
    }
  }
  return fds;
}

}  // namespace telvo
