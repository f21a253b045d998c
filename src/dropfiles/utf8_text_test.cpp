#include "dropfiles/utf8_text.h"

#include <gtest/gtest.h>

namespace telvo {
namespace {

TEST(Utf8Text, OnlyWellFormedTextIsUtf8) {
  const struct {
    const char* what;
    std::string_view bytes;
    bool utf8;
  } cases[] = {
      {"ASCII", "Ann Lee", true},
      {"two, three and four bytes", "Zo\xC3\xAB \xE2\x94\x80 \xF0\x9F\x98\x80",
       true},
      {"a stray continuation byte", "a\x80", false},
      {"a character cut off", "Zo\xC3", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a Latin-1 byte", "Zo\xEB", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.what;
  }
}

TEST(Utf8Text, NamesComeOverInCodePage437WithAStandInForTheRest) {
  EXPECT_EQ(Utf8AsCp437("Ann Lee"), "Ann Lee");
  // e diaeresis and the light horizontal box line are in the code page.
  EXPECT_EQ(Utf8AsCp437("Zo\xC3\xAB \xE2\x94\x80"), "Zo\x89 \xC4");
  // Cyrillic and an emoji are not; neither is a control character.
  EXPECT_EQ(Utf8AsCp437("\xD0\x98\xD0\xB2 \xF0\x9F\x98\x80\x1b"), "?? ??");
}

}  // namespace
}  // namespace telvo
