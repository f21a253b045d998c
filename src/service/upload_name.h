#pragma once
// What a caller's answer to "which file?" may be. The name travels to a batch
// file as an argument and later to the fax dispatch, which sends the file and
// then deletes it, so it must only ever mean one new plain file in the door's
// directory, and never one of the door's own.

#include <cstddef>
#include <string_view>

namespace telvo {

// The longest name a Linux directory entry holds.
inline constexpr std::size_t kMaxUploadNameLength = 255;

enum class UploadNameVerdict {
  kAccepted,
  // Not a bare file name that no program or shell can read as anything else:
  // only letters, digits, '.', '_' and '-', not starting with '.' or '-', no
  // "..", at most kMaxUploadNameLength characters.
  kNotPlain,
  // A file the door reads, writes or runs in its directory (account file,
  // prefix lists, batch files, BITFAX and its log ...), in any letter case,
  // even while it is missing.
  kDoorsOwn,
  // The current directory already holds an entry by this name in any letter
  // case: a file, a directory, or a link even when it points nowhere.
  kTaken,
};

// Checks in the order of the verdicts; the directory is the current one.
UploadNameVerdict CheckUploadName(std::string_view name);

}  // namespace telvo
