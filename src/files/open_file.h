#pragma once
// One node file held open: the only place that reads and writes a file's
// bytes. Every read and write goes on through interruptions by signals, so a
// SIGHUP on its way cannot cut a record in half, and every failure throws
// RunTimeError with the errno's error number and the file's name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_identity.h"

namespace telvo {

enum class FileAccess {
  kRead,
  // Reading, without waiting: the open of a FIFO or a device returns at once
  // and a terminal never becomes the door's controlling terminal.
  kReadNoWait,
  // Writing in place: created when missing, never truncated.
  kWrite,
  kReadWrite,  // created when missing, never truncated
  kTruncate,   // created when missing, emptied when present
  kCreateNew,  // created, and refused (EEXIST) when the name is taken
  kAppend,     // created when missing; every write goes to the end
};

class OpenFile {
 public:
  // Opens path; a directory is refused as EISDIR.
  OpenFile(std::string path, FileAccess access);
  // The same, with the errno in place of the error: nullopt and *err set.
  static std::optional<OpenFile> OpenIfAble(std::string path, FileAccess access,
                                            int* err);
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const std::string& path() const { return path_; }
  // The file's size in bytes now.
  std::int64_t Size() const;
  // Which file this is, even after its name has gone to another.
  FileIdentity Identity() const;
  // Whether path names this very file now (false when it names nothing).
  bool IsNamedBy(const std::string& path) const;

  // Up to size bytes from the current position; 0 at the end of the file.
  std::size_t ReadSome(char* into, std::size_t size);
  // Up to size bytes from offset at, fewer only where the file ends.
  std::size_t ReadAt(std::int64_t at, char* into, std::size_t size) const;
  // All of bytes at the current position (the end, for kAppend).
  void Write(std::string_view bytes);
  // All of bytes from offset at.
  void WriteAt(std::int64_t at, std::string_view bytes);

  // Closes the file now, so that a failure to write it out is reported.
  void Close();

  // For the file's own helpers (locks, replacement): the descriptor.
  int descriptor() const { return fd_; }

 private:
  OpenFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_ = -1;
};

}  // namespace telvo
