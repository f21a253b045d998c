#include "lowlevel/file_tests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/paths.h"

namespace telvo {
namespace {

// Callers that build DOS-style names append a NUL terminator; the name is what
// comes before it.
std::string_view BeforeNul(std::string_view name) {
  return name.substr(0, name.find('\0'));
}

}  // namespace

bool FileExists(std::string_view name) {
  name = BeforeNul(name);
  if (name.empty()) return false;
  // Existence only: a file the door may not read is still there, so stat
  // rather than open.
  struct stat st;
  return stat(ResolvePath(name).c_str(), &st) == 0;
}

bool FileIsReadable(std::string_view name) {
  const std::string path = ResolvePath(BeforeNul(name));
  // O_NONBLOCK keeps the open of a FIFO or a device from waiting; O_NOCTTY
  // keeps a terminal from becoming the door's controlling terminal.
  const int fd =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool readable =
      fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISFIFO(st.st_mode);
  close(fd);
  return readable;
}

}  // namespace telvo
