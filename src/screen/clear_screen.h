#pragma once
// Wiping the screens: the whole work area (and a fresh status line), or the
// rest of one line. Both go to the caller and to the local screen alike.

#include <cstdint>

#include "screen/display.h"

namespace telvo {

// Clears the caller's screen and the local work area to background bg and puts
// the cursor home. bg is folded into 0..7 and the folded value stored back.
void ClearScreen(Display& display, std::int16_t& bg);

// Erases from (row, col) to the end of that line in background bg and leaves
// the cursor there. Positions outside rows 1-23 or columns 1-79 are ignored.
void ClrEol(Display& display, std::int16_t row, std::int16_t col,
            std::int16_t bg);

}  // namespace telvo
