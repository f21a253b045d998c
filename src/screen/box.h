#pragma once
// Framed boxes: a border in one of four line styles, an optional title set into
// the top border, an optional fill and an optional shadow. Every piece goes out
// through the markup printer, so both screens get the same box.

#include <cstdint>
#include <string>

#include "screen/display.h"

namespace telvo {

// The frame's line style. The numbers are the ones the door has always used
// for them.
enum class FrameStyle : std::int16_t {
  kBlank = 0,  // the frame drawn in blanks
  kSingle = 1,
  kDouble = 2,
  kDoubleVertical = 3,    // double sides, single top and bottom
  kDoubleHorizontal = 4,  // double top and bottom, single sides
};

struct BoxSpec {
  // Corner positions of the frame.
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
  FrameStyle style = FrameStyle::kBlank;
  std::int16_t frame_fg = 0;
  std::int16_t frame_bg = 0;
  // The inside is filled when either fill colour is nonzero.
  std::int16_t fill_fg = 0;
  std::int16_t fill_bg = 0;
  std::int16_t fill_char = ' ';  // a code page 437 character code
  bool shadow = false;           // a shadow to the right and below
  std::string title{};           // dropped when it does not fit the top border
  std::int16_t title_fg = 0;
  std::int16_t title_bg = 0;
};

void BoxIt(Display& display, const BoxSpec& box);

}  // namespace telvo
