/*
 * Wraps string_view::substr so that a start at or past the end gives an empty view, never substr's
 * exception.
 */
#include "lowlevel/text_slices.h"

namespace telvo {

std::string_view FirstChars(std::string_view text, std::size_t n) {
  return text.substr(0, n);
}

std::string_view CharsAt(std::string_view text, std::size_t start,
                         std::size_t n) {
  return start < text.size() ? text.substr(start, n) : std::string_view();
}

std::string_view LastChars(std::string_view text, std::size_t n) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

}  // namespace telvo
