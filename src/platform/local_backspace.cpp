#include "platform/local_backspace.h"

namespace telvo {

CellPosition LocalBackspace(Console& console) {
  int row = console.CursorRow();
  int col = console.CursorColumn();
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = kScreenColumns;
  }
  // Teletype output writes the character only, so the cell's colour stays.
  console.PutGlyphs(row, col, " ", console.CellAt(row, col).attr);
  return CellPosition{static_cast<std::int16_t>(row),
                      static_cast<std::int16_t>(col)};
}

}  // namespace telvo
