#pragma once
// Pieces of a fixed-layout text (a time "hh:mm", a date "mm/dd/yy") taken by
// position. A piece that reaches past the text's end is cut short, never an
// error: drop files are often shorter than their layout says.

#include <cstddef>
#include <string_view>

namespace telvo {

// The first n characters, or the whole text when it is shorter.
std::string_view FirstChars(std::string_view text, std::size_t n);

// Up to n characters from position start (counted from 0); empty when the
// text ends before start.
std::string_view CharsAt(std::string_view text, std::size_t start,
                         std::size_t n);

// The last n characters, or the whole text when it is shorter.
std::string_view LastChars(std::string_view text, std::size_t n);

}  // namespace telvo
