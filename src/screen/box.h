#pragma once
// Framed boxes: a border in one of four line styles, an optional title set into
// the top border, an optional fill and an optional shadow. Every piece goes out
// through the markup printer, so both screens get the same box.

#include <cstdint>
#include <string>

#include "screen/display.h"

namespace telvo {

struct BoxSpec {
  // Corner positions of the frame.
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
  // 1 single line, 2 double, 3 double verticals, 4 double horizontals; any
  // other style draws the frame in blanks.
  std::int16_t style = 0;
  std::int16_t frameFg = 0;
  std::int16_t frameBg = 0;
  // The inside is filled when either fill colour is nonzero.
  std::int16_t fillFg = 0;
  std::int16_t fillBg = 0;
  std::int16_t fillChar = ' ';  // a code page 437 character code
  std::int16_t shadow = 0;      // nonzero: a shadow to the right and below
  std::string title{};          // dropped when it does not fit the top border
  std::int16_t titleFg = 0;
  std::int16_t titleBg = 0;
};

void BoxIt(Display& display, const BoxSpec& box);

}  // namespace telvo
