#pragma once
#include <cstdint>

#include "platform/console.h"

namespace telvo {

// The PC text attribute of a colour pair: foreground colours 16 to 31 blink.
constexpr Attribute ColourAttribute(std::int16_t fg, std::int16_t bg) {
  return static_cast<Attribute>(((fg & 16) ? 128 : 0) + 16 * (bg & 15) +
                                (fg & 15));
}

}  // namespace telvo
