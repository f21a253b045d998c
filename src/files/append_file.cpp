/*
 * Appends bytes through one open, one write and one close, answering false rather than throwing.
 */
#include "files/append_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace telvo {

bool AppendWhole(const std::string& path, std::string_view bytes) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) ==
                       static_cast<ssize_t>(bytes.size());
  // close is evaluated first, so the descriptor is released even after a short write.
  return close(fd) == 0 && written;
}

}  // namespace telvo
