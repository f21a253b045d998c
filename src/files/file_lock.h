#pragma once
// An advisory lock on a byte range of a file that several nodes share.
// Open file description locks (F_OFD_SETLKW) rather than classic POSIX ones:
// they belong to the descriptor, so closing some other descriptor of the same
// file in this process cannot drop them, and two descriptors in one process
// exclude each other as two nodes do. They still conflict with the classic
// fcntl locks that other programs on the board may take.

#include <cstdint>

#include "files/open_file.h"

namespace telvo {

enum class LockMode { kShared, kExclusive };

class FileLock {
 public:
  // Waits until the range [start, start + length) of file is locked; a length
  // of 0 reaches past the end of the file, however far it grows. A lock that
  // cannot be had for a reason other than waiting throws RunTimeError naming
  // the file.
  FileLock(const OpenFile& file, std::int64_t start, std::int64_t length,
           LockMode mode);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
  std::int64_t start_;
  std::int64_t length_;
};

}  // namespace telvo
