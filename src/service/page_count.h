#pragma once
// How many fax pages an uploaded text file is charged as: one page for every
// whole 5120 bytes, and never less than one.

#include <cstdint>

namespace telvo {

inline constexpr std::int64_t kBytesPerFaxPage = 5120;

// A part page beyond the first whole one is not counted, so 10239 bytes are
// still one page. A size beyond what 32 bits can count is held at the top.
std::int32_t PageCount(std::int64_t bytes);

}  // namespace telvo
