/*
 * Holds one descriptor together with the path it was opened under. Both ways of opening go through
 * OpenDescriptor, which retries interrupted opens and refuses directories; the constructor throws
 * its errno, while OpenIfAble hands the errno back. Each read and write loops over EINTR, and
 * ReadAt and WriteAt use pread and pwrite, so they leave the descriptor's position alone. A
 * moved-from or closed object holds -1, which the destructor and move assignment skip.
 */
#include "files/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/file_error.h"

namespace telvo {
namespace {

int FlagsFor(FileAccess access) {
  switch (access) {
    case FileAccess::kRead:
      return O_RDONLY;
    case FileAccess::kReadNoWait:
      return O_RDONLY | O_NONBLOCK | O_NOCTTY;
    case FileAccess::kWrite:
      return O_WRONLY | O_CREAT;
    case FileAccess::kReadWrite:
      return O_RDWR | O_CREAT;
    case FileAccess::kTruncate:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case FileAccess::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
    case FileAccess::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

// The open itself, refusing a directory: the errno of the failure, or 0 with
// the descriptor in fd.
int OpenDescriptor(const std::string& path, FileAccess access, int& fd) {
  do {
    // The 0666 mode is narrowed further by the process umask when the file is created.
    fd = open(path.c_str(), FlagsFor(access) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat st;
  // A failed fstat reports its own errno; a directory opened read-only passes open, so it is
  // refused here as EISDIR.
  const int err = fstat(fd, &st) != 0   ? errno
                  : S_ISDIR(st.st_mode) ? EISDIR
                                        : 0;
  // The descriptor is closed on either refusal, so a caller never gets one back along with a
  // nonzero result.
  if (err != 0) {
    close(fd);
    fd = -1;
  }
  return err;
}

}  // namespace

OpenFile::OpenFile(std::string path, FileAccess access)
    : path_(std::move(path)) {
  const int err = OpenDescriptor(path_, access, fd_);
  if (err != 0) ThrowFileError(err, path_);
}

std::optional<OpenFile> OpenFile::OpenIfAble(std::string path,
                                             FileAccess access, int* err) {
  int fd = -1;
  *err = OpenDescriptor(path, access, fd);
  if (*err != 0) return std::nullopt;
  // The private constructor adopts the descriptor that is already open, without opening the file
  // again.
  return OpenFile(std::move(path), fd);
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) close(fd_);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

void OpenFile::Close() {
  // fd_ becomes -1 before the result is checked, so the destructor never closes it a second time,
  // even after a throw.
  if (close(std::exchange(fd_, -1)) != 0) ThrowFileError(errno, path_);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::int64_t OpenFile::Size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowFileError(errno, path_);
  return st.st_size;
}

FileIdentity OpenFile::Identity() const { return IdentityOf(fd_, path_); }

bool OpenFile::IsNamedBy(const std::string& path) const {
  struct stat open_file;
  if (fstat(fd_, &open_file) != 0) ThrowFileError(errno, path_);
  struct stat named;
  if (stat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    ThrowFileError(errno, path);
  }
  // The same device and inode means the name still leads to this open file; a file renamed over it
  // would differ.
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

std::size_t OpenFile::ReadSome(char* into, std::size_t size) {
  ssize_t n;
  do {
    n = read(fd_, into, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowFileError(errno, path_);
  return static_cast<std::size_t>(n);
}

std::size_t OpenFile::ReadAt(std::int64_t at, char* into,
                             std::size_t size) const {
  std::size_t have = 0;
  while (have < size) {
    const ssize_t n =
        pread(fd_, into + have, size - have,
              static_cast<off_t>(at + static_cast<std::int64_t>(have)));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path_);
    }
    // A zero read means the end of the file, so the result falls short only there: asking for 10
    // bytes at offset 95 of a 100-byte file gives 5.
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  return have;
}

void OpenFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path_);
    }
    // A partial write drops what was written, and the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OpenFile::WriteAt(std::int64_t at, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n =
        pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno, path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // The offset moves with each partial write, so the remainder lands right after it.
    at += n;
  }
}

}  // namespace telvo
