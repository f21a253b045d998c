#include "lowlevel/letter_case.h"

#include <gtest/gtest.h>

namespace telvo {
namespace {

// Only ASCII letters change: digits, punctuation, the bytes either side of
// the letter ranges and code page 437's accented letters (0x80 up) do not.
TEST(LetterCaseTest, ChangesOnlyAsciiLetters) {
  const std::string mixed = "aZ09 @[`{\x81\x9A\xE1";
  EXPECT_EQ(UpperCase(mixed), "AZ09 @[`{\x81\x9A\xE1");
  EXPECT_EQ(LowerCase(mixed), "az09 @[`{\x81\x9A\xE1");
  EXPECT_EQ(UpperCase(""), "");
}

TEST(LetterCaseTest, EqualsIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"faxuser.dat", "FAXUSER.DAT", true},
      {"True", "TRUE", true},
      {"", "", true},
      {"FAXUSER.DA", "FAXUSER.DAT", false},
      {"@", "`", false},        // one apart like a and A, but no letters
      {"\x81", "\x9A", false},  // ü and Ü in code page 437
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace telvo
