#include "dropfiles/numbers.h"

#include <limits>
#include <optional>

#include "errors/run_time_error.h"

namespace telvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct LeadingNumber {
  std::string_view text;  // the number as written, for messages
  // The value rounded half to even; empty when it is too large for any field
  // (then only its sign matters).
  std::optional<std::int64_t> value;
  bool negative = false;
};

// Reads the digits one by one, stopping the sum before it could overflow, so
// a number of any length gives a definite answer.
LeadingNumber ParseLeadingNumber(std::string_view text) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const std::size_t start = pos;
  LeadingNumber number;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    number.negative = text[pos] == '-';
    ++pos;
  }
  std::int64_t magnitude = 0;
  bool huge = false;
  bool any_digit = false;
  while (pos < text.size() && IsDigit(text[pos])) {
    any_digit = true;
    const int digit = text[pos] - '0';
    huge = huge || magnitude > (kLargest - digit) / 10;
    if (!huge) magnitude = magnitude * 10 + digit;
    ++pos;
  }
  // The fraction only decides the rounding: its first digit against 5, and
  // whether anything nonzero follows a 5.
  int first_fraction_digit = 0;
  bool rest_nonzero = false;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    bool first = true;
    while (pos < text.size() && IsDigit(text[pos])) {
      any_digit = true;
      if (first) {
        first_fraction_digit = text[pos] - '0';
        first = false;
      } else if (text[pos] != '0') {
        rest_nonzero = true;
      }
      ++pos;
    }
  }
  if (!any_digit) {
    number.value = 0;
    number.negative = false;
    return number;
  }
  number.text = text.substr(start, pos - start);
  if (huge) return number;
  const bool round_up =
      first_fraction_digit > 5 ||
      (first_fraction_digit == 5 && (rest_nonzero || magnitude % 2 == 1));
  if (round_up && magnitude == kLargest) return number;
  if (round_up) ++magnitude;
  number.value = number.negative ? -magnitude : magnitude;
  return number;
}

template <class Int>
Int ToInt(std::string_view text) {
  LeadingNumber number = ParseLeadingNumber(text);
  if (!number.value || *number.value < std::numeric_limits<Int>::min() ||
      *number.value > std::numeric_limits<Int>::max()) {
    // A line of garbage digits would make an unreadable message; the start
    // of the number is enough to find it in the file.
    constexpr std::size_t kShown = 40;
    std::string shown(number.text.substr(0, kShown));
    if (number.text.size() > kShown) shown += "...";
    throw RunTimeError(
        kErrOverflow,
        "number " + shown + " is out of range (" +
            std::to_string(std::numeric_limits<Int>::min()) + " to " +
            std::to_string(std::numeric_limits<Int>::max()) + ")");
  }
  return static_cast<Int>(*number.value);
}

}  // namespace

std::int64_t ToInt64(std::string_view text) {
  return ToInt<std::int64_t>(text);
}

std::int16_t ToInt16(std::string_view text) {
  return ToInt<std::int16_t>(text);
}

std::int32_t ToInt32(std::string_view text) {
  return ToInt<std::int32_t>(text);
}

std::string NumberText(std::int64_t value) { return std::to_string(value); }

std::string SignedNumberText(std::int64_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace telvo
