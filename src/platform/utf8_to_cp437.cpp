#include "platform/utf8_to_cp437.h"

#include "platform/cp437.h"

namespace telvo {

std::optional<std::uint8_t> Utf8ToCp437::Take(std::uint8_t byte) {
  if ((byte & 0xC0) == 0x80) {
    if (missing_ == 0) return std::nullopt;  // a continuation out of place
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    if (--missing_ > 0) return std::nullopt;
    const int cp437 = UnicodeToCp437(code_point_);
    if (cp437 < 128) return std::nullopt;
    return static_cast<std::uint8_t>(cp437);
  }
  // Anything else starts afresh: a character left unfinished is dropped.
  missing_ = 0;
  if (byte < 0x80) return byte;
  if ((byte & 0xE0) == 0xC0) {
    code_point_ = byte & 0x1F;
    missing_ = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    code_point_ = byte & 0x0F;
    missing_ = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    code_point_ = byte & 0x07;
    missing_ = 3;
  }
  return std::nullopt;
}

}  // namespace telvo
