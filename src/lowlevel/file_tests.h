#pragma once
// Two quick questions about a file before the door relies on it: is it there,
// and can it be read. Names are matched the way boards write them (any letter
// case, "\" or "/"), and neither test ever blocks or prompts.

#include <string_view>

namespace telvo {

// Whether something exists under the name (a directory counts); never for an
// empty name. The name ends at its first NUL, if it has one.
bool FileExists(std::string_view name);

// Whether the file can be opened for reading. A directory is not readable,
// nor is a FIFO, whose open would wait for a writer.
bool FileIsReadable(std::string_view name);

}  // namespace telvo
