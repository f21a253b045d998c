/*
 * Checks AnsiColour for every foreground, every background, values out of range and color_on both
 * zero and non-zero, joining the two returned halves back into one expected sequence.
 */
#include "screen/ansi_colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace telvo {
namespace {

TEST(AnsiColour, MapsColourPairsAndFallsBackToWhiteOnBlack) {
  struct Case {
    std::int16_t fg, bg, color_on;
    std::string_view expected;
  };
  // 16 on 8 and -1 on -1 reach both fallbacks; 11 on 3 gives the real colours with color_on -1 or
  // 1 but white on black with 0.
  const Case cases[] = {
      {0, 0, -1, "[0;30;40m"},  {1, 1, -1, "[0;34;44m"},
      {2, 2, -1, "[0;32;42m"},  {3, 3, -1, "[0;36;46m"},
      {4, 4, -1, "[0;31;41m"},  {5, 5, -1, "[0;35;45m"},
      {6, 6, -1, "[0;33;43m"},  {7, 7, -1, "[0;37;47m"},
      {8, 0, -1, "[1;30;40m"},  {9, 0, -1, "[1;34;40m"},
      {10, 0, -1, "[1;32;40m"}, {11, 3, -1, "[1;36;46m"},
      {12, 0, -1, "[1;31;40m"}, {13, 0, -1, "[1;35;40m"},
      {14, 0, -1, "[1;33;40m"}, {15, 0, -1, "[1;37;40m"},
      {16, 8, -1, "[1;37;40m"}, {-1, -1, -1, "[1;37;40m"},
      {11, 3, 0, "[1;37;40m"},  {11, 3, 1, "[1;36;46m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.fg << " on " << c.bg << ", colour " << c.color_on);
    std::string fg_seq, bg_seq;
    AnsiColour(c.fg, c.bg, c.color_on, fg_seq, bg_seq);
    // The first six characters plus ESC make fg_seq and the rest make bg_seq: "[1;36;46m" gives
    // ESC "[1;36;" and "46m".
    EXPECT_EQ(fg_seq, "\x1b" + std::string(c.expected.substr(0, 6)));
    EXPECT_EQ(bg_seq, c.expected.substr(6));
  }
}

}  // namespace
}  // namespace telvo
