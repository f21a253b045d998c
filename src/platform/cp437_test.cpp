#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace telvo {
namespace {

TEST(Cp437, GlyphsAcrossTheCodePage) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0, " "},   {1, "☺"},   {3, "♥"},   {7, "•"},   {13, "♪"},
      {24, "↑"},  {25, "↓"},  {26, "→"},  {27, "←"},  {31, "▼"},
      {'A', "A"}, {127, "⌂"}, {128, "Ç"}, {158, "₧"}, {176, "░"},
      {179, "│"}, {201, "╔"}, {205, "═"}, {219, "█"}, {224, "α"},
      {225, "ß"}, {227, "π"}, {236, "∞"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCp437AsUtf8(out, c.byte);
    EXPECT_EQ(out, c.utf8) << "byte " << int(c.byte);
  }
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB OK"), "╔═╗ OK");
}

// A slip in the table shows up as two bytes with the same character or one
// that does not come back from Unicode.
TEST(Cp437, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << byte;
    EXPECT_EQ(UnicodeToCp437(cp), byte);
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

}  // namespace
}  // namespace telvo
