#pragma once
// The ANSI colour sequence of a PC colour pair, the one way the screens are
// coloured for a caller.

#include <cstdint>
#include <string>

namespace telvo {

// The sequence comes in two halves: fg_seq is ESC and the six characters
// "[a;3f;", bg_seq the three characters "4bm". Foregrounds outside 0..15 are
// white and backgrounds outside 1..7 black; with color_on 0 the pair is always
// white on black.
void AnsiColour(std::int16_t fg, std::int16_t bg, std::int16_t color_on,
                std::string& fg_seq, std::string& bg_seq);

}  // namespace telvo
