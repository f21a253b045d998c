#pragma once
// Code page 437 for a terminal that shows 7-bit ASCII only: every character
// becomes exactly one ASCII character, so screens keep their layout. Lines
// and corners of boxes become "-", "|" and "+", blocks and shades "#", other
// characters their nearest ASCII letter, or "?" when there is none.

#include <cstdint>

namespace telvo {

// Bytes below 128 (the controls among them) are returned as they are.
char Cp437ToAscii(std::uint8_t byte);

}  // namespace telvo
