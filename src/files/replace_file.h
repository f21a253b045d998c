#pragma once
// Replacing a whole file in one step: the new contents go to a temporary
// beside it (so the rename cannot cross file systems), are flushed to the
// disk, take the old file's owner and permissions, and are renamed over it.
// A failure before the rename (a full disk, say) leaves the old file as it
// was and removes the temporary, so a board or another node only ever sees
// the old file or the new one, never half of one.

#include <string>
#include <string_view>

#include "files/file_identity.h"

namespace telvo {

struct ReplaceOptions {
  // The temporary's name. Empty: one of this writer's own, hidden beside the
  // file and named after it and the process; the temporaries that writers
  // killed outright left for the same file are removed afterwards.
  std::string temporary;
  // A second name that keeps the old file once the new one is in place
  // (empty: none). The old file must then exist.
  std::string backup;
  // Whether the new contents (and then the rename) are forced to the disk,
  // so that a crash cannot leave an empty file behind the name. A file that
  // lives only for the call can skip the cost.
  bool durable = true;
};

// Puts bytes in place of the file at path, or creates it. A failure throws
// RunTimeError with the errno's error number, naming the file replaced (or
// the named temporary or backup, where the failure is theirs). Returns the
// new file's identity.
FileIdentity ReplaceFile(const std::string& path, std::string_view bytes,
                         const ReplaceOptions& options = {});

// The file a symbolic link at path leads to, or path itself: writing there
// keeps the link that the board made a link.
std::string LinkTarget(const std::string& path);

}  // namespace telvo
