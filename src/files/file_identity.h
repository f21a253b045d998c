#pragma once
// Which file a name led to. A file replaced under its name (FAXUSER.DAT after
// a deletion, say) is a new file: device and inode tell it from the one it
// replaced; the birth time, where the file system keeps one, also tells it
// from a later file that was given the same inode once the old one was
// removed.

#include <cstdint>
#include <string>

namespace telvo {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t born_seconds = 0;
  std::uint32_t born_nanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file open on fd; failures throw RunTimeError naming
// path.
FileIdentity IdentityOf(int fd, const std::string& path);

}  // namespace telvo
