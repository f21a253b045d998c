#pragma once
// The 8 x 8 font of the big letters on the local screen: bold, blocky shapes
// meant to be drawn with one full block per pixel.

#include <array>
#include <cstdint>

namespace telvo {

inline constexpr int kBigGlyphSize = 8;

// One row per byte, top row first; the most significant bit is the leftmost
// pixel. Glyphs keep their rightmost column clear, so letters side by side stay
// apart.
using BigGlyph = std::array<std::uint8_t, kBigGlyphSize>;

// The glyph of a character. The printable characters 32 to 126 have one;
// every other code gets a blank glyph (no pixel set).
const BigGlyph& BigFontGlyph(std::uint8_t ch);

}  // namespace telvo
