/*
 * Takes pieces of a full date and of a two-character text, showing each piece cut short, or empty,
 * at the text's end.
 */
#include "lowlevel/text_slices.h"

#include <gtest/gtest.h>

namespace telvo {
namespace {

TEST(TextSlicesTest, PiecesOfATextCutShortAtItsEnd) {
  const std::string_view date = "12/31/1999";
  EXPECT_EQ(FirstChars(date, 2), "12");
  EXPECT_EQ(CharsAt(date, 3, 2), "31");
  EXPECT_EQ(LastChars(date, 2), "99");

  const std::string_view short_text = "7:";
  EXPECT_EQ(FirstChars(short_text, 5), "7:");
  EXPECT_EQ(CharsAt(short_text, 1, 5), ":");
  EXPECT_EQ(CharsAt(short_text, 2, 2), "");
  EXPECT_EQ(CharsAt(short_text, 9, 2), "");
  EXPECT_EQ(LastChars(short_text, 5), "7:");
}

}  // namespace
}  // namespace telvo
