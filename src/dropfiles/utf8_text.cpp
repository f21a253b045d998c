/*
 * Checks and converts UTF-8 text one character at a time. CharacterLength measures the well-formed
 * sequence at a position from its lead byte, the allowed range of its second byte and the
 * continuation bytes after it, and returns 0 for anything malformed. IsUtf8 walks the text with it
 * and fails on the first 0. Utf8AsCp437 feeds each sequence's bytes to a Utf8ToCp437 decoder and
 * writes one code page 437 byte, or "?", per character.
 */
#include "dropfiles/utf8_text.h"

#include <cstdint>
#include <optional>

#include "platform/utf8_to_cp437.h"

namespace telvo {
namespace {

// The length of the well-formed character that starts at text[at], or 0.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
  };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only the second byte's range depends on the lead byte; later bytes just need the 10xxxxxx
  // pattern.
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Utf8AsCp437(std::string_view text) {
  std::string out;
  Utf8ToCp437 decoder;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    if (length == 0) {
      out += '?';
      decoder.Reset();
      ++at;
      continue;
    }
    std::optional<std::uint8_t> cp437;
    for (std::size_t i = 0; i < length; ++i) {
      cp437 = decoder.Take(static_cast<std::uint8_t>(text[at + i]));
    }
    const bool control = cp437 && (*cp437 < 32 || *cp437 == 127);
    out += cp437 && !control ? static_cast<char>(*cp437) : '?';
    at += length;
  }
  return out;
}

}  // namespace telvo
