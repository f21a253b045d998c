#include "screen/big_font.h"

#include <gtest/gtest.h>

#include <map>

namespace telvo {
namespace {

bool IsBlank(const BigGlyph& glyph) {
  for (std::uint8_t bits : glyph) {
    if (bits != 0) return false;
  }
  return true;
}

TEST(BigFont, EveryPrintableCharacterHasItsOwnShape) {
  // Catches a glyph left out or pasted twice, which would shift or repeat
  // every letter after it.
  std::map<BigGlyph, int> seen;
  for (int ch = 33; ch <= 126; ++ch) {
    const BigGlyph& glyph = BigFontGlyph(static_cast<std::uint8_t>(ch));
    EXPECT_FALSE(IsBlank(glyph)) << "character " << ch;
    auto [it, inserted] = seen.emplace(glyph, ch);
    EXPECT_TRUE(inserted) << "character " << ch << " looks like " << it->second;
    // The rightmost column stays clear, so neighbours never run together.
    for (std::uint8_t bits : glyph)
      EXPECT_EQ(bits & 1, 0) << "character " << ch;
  }
}

TEST(BigFont, CharactersWithoutAShapeAreBlank) {
  for (int ch : {0, 7, 26, 27, 31, 32, 127, 128, 176, 219, 255}) {
    EXPECT_TRUE(IsBlank(BigFontGlyph(static_cast<std::uint8_t>(ch))))
        << "character " << ch;
  }
}

TEST(BigFont, LettersSitInTheirRows) {
  // Capitals stand on row 7 with nothing below; a letter with a descender
  // reaches the bottom row.
  for (int ch = 'A'; ch <= 'Z'; ++ch) {
    const BigGlyph& glyph = BigFontGlyph(static_cast<std::uint8_t>(ch));
    EXPECT_NE(glyph[0], 0) << static_cast<char>(ch);
    EXPECT_NE(glyph[6], 0) << static_cast<char>(ch);
    EXPECT_EQ(glyph[7], 0) << static_cast<char>(ch);
  }
  for (char ch : {'g', 'j', 'p', 'q', 'y'}) {
    EXPECT_NE(BigFontGlyph(static_cast<std::uint8_t>(ch))[7], 0) << ch;
  }
}

}  // namespace
}  // namespace telvo
