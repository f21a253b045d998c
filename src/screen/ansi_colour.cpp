/*
 * Builds the two halves of the ANSI escape for a PC colour pair by table lookup, putting white on
 * black in place of a colour that is out of range or switched off.
 */
#include "screen/ansi_colour.h"

#include <array>
#include <string_view>

namespace telvo {

void AnsiColour(std::int16_t fg, std::int16_t bg, std::int16_t color_on,
                std::string& fg_seq, std::string& bg_seq) {
  // Indexed by PC colour; ANSI numbers its colours with red and blue swapped.
  static constexpr std::array<std::string_view, 16> kForeground = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
      "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
      "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  static constexpr std::array<std::string_view, 8> kBackground = {
      "40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  // Only zero switches colour off; any other value, -1 included, leaves the pair as given.
  if (color_on == 0) {
    fg = 15;
    bg = 0;
  }
  fg_seq = "\x1b";
  fg_seq += (fg >= 0 && fg <= 15) ? kForeground[fg] : kForeground[15];
  // A background of 0 and any value outside 1..7 both take kBackground[0], so bg 8 gives "40m".
  bg_seq = (bg >= 1 && bg <= 7) ? kBackground[bg] : kBackground[0];
}

}  // namespace telvo
