/*
 * Unlinks a path; a file already missing (ENOENT) counts as done, and any other errno throws.
 */
#include "files/remove_file.h"

#include <unistd.h>

#include <cerrno>

#include "files/file_error.h"

namespace telvo {

void RemoveFile(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    ThrowFileError(errno, path);
  }
}

}  // namespace telvo
