#pragma once
// The sysop's screen's half of a backspace: the cell before the cursor is
// blanked, the way the PC's teletype output did it.

#include <cstdint>

#include "platform/console.h"

namespace telvo {

// A cell of the local screen, 1-based.
struct CellPosition {
  std::int16_t row = 1;
  std::int16_t col = 1;
};

// Blanks the cell before the local cursor (from column 1 the last column of
// the row above; row 1, column 1 is blanked where it is) and returns it. The
// cell keeps its colour; the cursor ends up after it.
CellPosition LocalBackspace(Console& console);

}  // namespace telvo
