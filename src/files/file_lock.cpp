#include "files/file_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "files/file_error.h"

namespace telvo {
namespace {

struct flock Range(short type, std::int64_t start, std::int64_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(start);
  range.l_len = static_cast<off_t>(length);
  range.l_pid = 0;  // required for open file description locks
  return range;
}

}  // namespace

FileLock::FileLock(const OpenFile& file, std::int64_t start,
                   std::int64_t length, LockMode mode)
    : fd_(file.descriptor()), start_(start), length_(length) {
  struct flock range =
      Range(mode == LockMode::kShared ? F_RDLCK : F_WRLCK, start, length);
  // A signal only interrupts the wait; the holder lets go within moments.
  while (fcntl(fd_, F_OFD_SETLKW, &range) != 0) {
    if (errno == EINTR) continue;
    ThrowFileError(errno, file.path() + ": cannot lock");
  }
}

FileLock::~FileLock() {
  struct flock range = Range(F_UNLCK, start_, length_);
  fcntl(fd_, F_OFD_SETLK, &range);
}

}  // namespace telvo
