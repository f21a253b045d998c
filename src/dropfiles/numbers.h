#pragma once
// Numbers as the drop files carry them. Reading takes the number at the start
// of a text and rounds it into the field's type; a value that does not fit is
// an Overflow, as it would be for any run-time conversion. Writing gives plain
// decimal digits, with or without the blank that stands for a plus sign.

#include <cstdint>
#include <string>
#include <string_view>

namespace telvo {

// The number at the start of text (blanks skipped, optional sign, digits,
// optional decimal point and fraction) rounded to the nearest integer, halves
// to even; 0 when the text does not start with a number. Throws
// RunTimeError(kErrOverflow) when the rounded value is out of the type's range.
std::int16_t ToInt16(std::string_view text);
std::int32_t ToInt32(std::string_view text);
// For numbers the door only carries back to the board: wide enough for every
// value a board writes (byte counts over 2^31 among them).
std::int64_t ToInt64(std::string_view text);

// "-" before a negative value, nothing before the others: "100", "-5".
std::string NumberText(std::int64_t value);
// One blank where a plus sign would stand: " 100", "-5".
std::string SignedNumberText(std::int64_t value);

}  // namespace telvo
