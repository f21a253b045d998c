#pragma once
// An advisory lock on a byte range of FAXUSER.DAT, which several nodes share.
// Open file description locks (F_OFD_SETLKW) rather than classic POSIX ones:
// they belong to the descriptor, so closing some other descriptor of the same
// file in this process cannot drop them, and two descriptors in one process
// exclude each other as two nodes do. They still conflict with the classic
// fcntl locks that other programs on the board may take.

#include <sys/types.h>

#include <string>

namespace telvo {

enum class LockMode { kShared, kExclusive };

class AccountLock {
 public:
  // Waits until the range [start, start + length) of the file open on fd is
  // locked; a length of 0 reaches past the end of the file, however far it
  // grows. A lock that cannot be had for a reason other than waiting throws
  // RunTimeError naming path.
  AccountLock(int fd, off_t start, off_t length, LockMode mode,
              const std::string& path);
  ~AccountLock();
  AccountLock(const AccountLock&) = delete;
  AccountLock& operator=(const AccountLock&) = delete;

 private:
  int fd_;
  off_t start_;
  off_t length_;
};

}  // namespace telvo
