#include "files/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvo {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsReadableFile(const std::string& path) {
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

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NameTaken(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace telvo
