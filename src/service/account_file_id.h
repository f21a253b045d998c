#pragma once
// Which FAXUSER.DAT a record number was read in. Only a deletion moves
// records, and it puts a new file in place of the old one, so a number holds
// for as long as the file is the same one. Device and inode tell a file from
// the one that replaced it; the birth time, where the file system keeps one,
// also tells it from a later file that was given the same inode once the old
// one was removed.

#include <cstdint>
#include <string>

namespace telvo {

struct AccountFileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t born_seconds = 0;
  std::uint32_t born_nanoseconds = 0;

  bool operator==(const AccountFileId&) const = default;
};

// The identity of the file open on fd; failures throw RunTimeError naming
// path.
AccountFileId AccountFileIdOf(int fd, const std::string& path);

}  // namespace telvo
