/*
 * Checks the drop-file number helpers: text read as 16- and 32-bit integers with halves rounded to
 * even, Overflow errors whose detail quotes the number, and numbers written with and without the
 * sign blank.
 */
#include "dropfiles/numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/run_time_error.h"

namespace telvo {
namespace {

// A lone 5 after the point goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Any nonzero
// digit after that 5 rounds away from zero, so 2.500001 gives 3. Reading stops at the second
// point, so "1.2.3" gives 1, and ".5" rounds to the even 0.
TEST(Numbers, TextToNumberTakesTheLeadingNumberRoundedHalfToEven) {
  struct Case {
    const char* text;
    std::int16_t expected;
  } cases[] = {
      {" 45", 45},        {"45 minutes", 45},
      {"abc", 0},         {"", 0},
      {"-3", -3},         {"+7", 7},
      {"007", 7},         {"-", 0},
      {"2.5", 2},         {"3.5", 4},
      {"-2.5", -2},       {"-3.5", -4},
      {"2.51", 3},        {"2.500001", 3},
      {"2.4999", 2},      {".5", 0},
      {".7", 1},          {"5.", 5},
      {"1.2.3", 1},       {"12ab", 12},
      {"32767", 32767},   {"-32768", -32768},
      {"32766.5", 32766}, {"-32768.5", -32768},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt16(c.text), c.expected) << '"' << c.text << '"';
    // Every case fits 16 bits, so the 32-bit reader must give the same value.
    EXPECT_EQ(ToInt32(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(ToInt32("2147483647"), 2147483647);
  EXPECT_EQ(ToInt32("-2147483648"), -2147483647 - 1);
}

TEST(Numbers, OutOfRangeIsAnOverflowNamingTheValue) {
  // Sixty nines overflow even the 64-bit sum, so the reader keeps only the sign and reports an
  // overflow.
  const std::string sixty_digits(60, '9');
  struct Case {
    std::string text;
    bool int16;
  } cases[] = {
      {"32768", true},       {"-32769", true},
      {"32767.5", true},     {"99999999999", false},
      {"2147483648", false}, {"-2147483649", false},
      {sixty_digits, true},  {"-" + sixty_digits + ".5", false},
  };
  for (const Case& c : cases) {
    try {
      if (c.int16) {
        ToInt16(c.text);
      } else {
        ToInt32(c.text);
      }
      ADD_FAILURE() << c.text << " gave no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), kErrOverflow) << c.text;
      // Only the first 20 characters are searched for, because the message shows at most 40
      // characters of a long number and then adds "...".
      EXPECT_NE(error.detail().find(c.text.substr(0, 20)), std::string::npos)
          << error.detail();
    }
  }
}

TEST(Numbers, NumberToTextWithAndWithoutTheSignBlank) {
  EXPECT_EQ(NumberText(100), "100");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-5), "-5");
  EXPECT_EQ(SignedNumberText(100), " 100");
  EXPECT_EQ(SignedNumberText(0), " 0");
  EXPECT_EQ(SignedNumberText(-5), "-5");
  // The lowest 32-bit value is written as -2147483647 - 1, since the literal 2147483648 does not
  // fit in an int.
  EXPECT_EQ(NumberText(-2147483647 - 1), "-2147483648");
}

}  // namespace
}  // namespace telvo
