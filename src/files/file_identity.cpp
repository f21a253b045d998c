/*
 * Builds a FileIdentity from an open descriptor with statx, and throws a RunTimeError naming path
 * when statx fails.
 */
#include "files/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/file_error.h"

namespace telvo {

FileIdentity IdentityOf(int fd, const std::string& path) {
  struct statx st;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0) {
    ThrowFileError(errno, path);
  }
  FileIdentity id;
  id.device =
      (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  id.inode = st.stx_ino;
  // Without a reported birth time both birth fields stay zero, so only device and inode tell such
  // files apart.
  if (st.stx_mask & STATX_BTIME) {
    id.born_seconds = st.stx_btime.tv_sec;
    id.born_nanoseconds = st.stx_btime.tv_nsec;
  }
  return id;
}

}  // namespace telvo
