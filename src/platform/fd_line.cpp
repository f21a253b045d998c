#include "platform/fd_line.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "errors/run_time_error.h"

namespace telvo {
namespace {

// stdin and stdout are often two descriptors for one terminal; its mode must
// be saved and restored once, not saved again after it was made raw.
bool SameTerminal(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
         S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
         first.st_rdev == second.st_rdev;
}

}  // namespace

FdLine::FdLine(int read_fd, int write_fd)
    : in_fd_(read_fd), out_fd_(write_fd) {}

FdLine::~FdLine() { Close(); }

void FdLine::Open() {
  if (IsOpen()) return;
  for (int fd : {in_fd_, out_fd_}) {
    if (fcntl(fd, F_GETFD) < 0) {
      int error = errno;
      throw RunTimeError(ErrorNumberForErrno(error),
                         "The caller's line, descriptor " + std::to_string(fd) +
                             ", is not usable: " + std::strerror(error));
    }
  }
  std::vector<int> fds{in_fd_};
  if (out_fd_ != in_fd_ && !SameTerminal(in_fd_, out_fd_)) {
    fds.push_back(out_fd_);
  }
  std::vector<SavedMode> saved;
  for (int fd : fds) {
    termios found;
    if (tcgetattr(fd, &found) != 0) continue;  // not a terminal
    termios raw = found;
    MakeRaw(raw);
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
      int error = errno;
      for (const SavedMode& mode : saved) {
        tcsetattr(mode.fd, TCSANOW, &mode.mode);
      }
      throw RunTimeError(ErrorNumberForErrno(error),
                         "The caller's line, terminal on descriptor " +
                             std::to_string(fd) +
                             ", cannot be set up: " + std::strerror(error));
    }
    saved.push_back({fd, found});
  }
  saved_modes_ = std::move(saved);
  Attach(in_fd_, out_fd_);
}

void FdLine::Close() {
  if (!IsOpen()) return;
  for (const SavedMode& mode : saved_modes_) {
    tcsetattr(mode.fd, TCSANOW, &mode.mode);
  }
  saved_modes_.clear();
  Detach();
}

void FdLine::SetDtr(bool raised) {
  if (raised || !IsOpen() || HungUp()) return;
  // shutdown only acts on sockets (ENOTSOCK otherwise), and a terminal or pipe
  // the board owns has no way to hang up that would be ours to use.
  shutdown(in_fd_, SHUT_RDWR);
  if (out_fd_ != in_fd_) shutdown(out_fd_, SHUT_RDWR);
  MarkHungUp();
}

}  // namespace telvo
