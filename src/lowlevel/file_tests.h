#pragma once
// Two quick questions about a file before the door relies on it: is it there,
// and can it be read. Names are matched the way boards write them (any letter
// case, "\" or "/"), and neither test ever blocks or prompts.

#include <cstdint>
#include <string_view>

namespace telvo {

// -1 when the name is empty or nothing exists under it, 0 when something does
// (a directory counts). The name ends at its first NUL, if it has one.
std::int16_t FileMissing(std::string_view name);

// -1 when the file can be opened for reading, 0 otherwise. A directory is not
// readable, nor is a FIFO, whose open would wait for a writer.
std::int16_t FileReadable(std::string_view name);

}  // namespace telvo
