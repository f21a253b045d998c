#include "screen/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/paths.h"

namespace telvo {
namespace {

// Numbers in the log carry a sign position and one trailing blank.
std::string LogNumber(std::int16_t value) {
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

}  // namespace

std::string ErrorLogLine(ErrorLogForm form, std::int16_t number, std::int16_t location,
                         const LocalTime& when) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d AT %02d:%02d:%02d", when.month,
                when.day, when.year, when.hour, when.minute, when.second);
  return "Hingeway: ERROR # " + LogNumber(number) +
         (form == ErrorLogForm::kReported ? " in Line" : " AT LINE ") +
         LogNumber(location) + " ON " + stamp;
}

bool AppendErrorLog(const std::string& line) {
  const std::string path = ResolvePath(kErrorLogName);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // One write of the whole line, so lines from several nodes never interleave.
  const std::string entry = line + "\r\n";
  bool written = write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  return close(fd) == 0 && written;
}

}  // namespace telvo
