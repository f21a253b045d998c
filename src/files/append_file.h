#pragma once
// Adding to a log file that several nodes write at once.

#include <string>
#include <string_view>

namespace telvo {

// Adds bytes at the end of the file at path (created, readable by all, when
// missing) in a single write, so that entries from several nodes never
// interleave. False when the file could not be opened or written whole: a log
// entry is no reason to end a call.
bool AppendWhole(const std::string& path, std::string_view bytes);

}  // namespace telvo
