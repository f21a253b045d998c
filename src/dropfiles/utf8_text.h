#pragma once
// UTF-8 text in a drop file: whether it is well formed, and the same text in
// code page 437, the door's own character set.

#include <string>
#include <string_view>

namespace telvo {

// Well-formed UTF-8 only: no stray continuation bytes, no cut-off or overlong
// sequences, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view text);

// Well-formed UTF-8 text in code page 437; each character the code page lacks
// (and each control character) becomes "?", so a name keeps its length.
std::string Utf8AsCp437(std::string_view text);

}  // namespace telvo
