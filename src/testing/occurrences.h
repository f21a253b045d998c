#pragma once
// Counting how often a piece of text was sent, for tests that must tell a
// prompt shown once from one shown again.

#include <cstddef>
#include <string_view>

namespace telvo::testing {

// Overlapping occurrences count each.
inline std::size_t Occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace telvo::testing
