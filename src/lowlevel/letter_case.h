#pragma once
// Letter case the way the door has always judged it: only the ASCII letters
// have a case. Code page 437's accented letters are left alone, so a caller's
// text never changes bytes the board did not expect to change.

#include <string>
#include <string_view>

namespace telvo {

// The text with a to z made A to Z.
std::string UpperCase(std::string text);

// The text with A to Z made a to z.
std::string LowerCase(std::string text);

// Whether the two texts differ at most in the case of their ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace telvo
