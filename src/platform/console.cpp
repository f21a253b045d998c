/*
 * Reads one screen row back from the console's cell model, a byte per column.
 */
#include "platform/console.h"

namespace telvo {

std::string RowText(const Console& console, int row) {
  std::string text;
  // Rows outside 1 to 25 give an empty string.
  if (row < 1 || row > kScreenRows) return text;
  text.reserve(kScreenColumns);
  for (int col = 1; col <= kScreenColumns; ++col) {
    text += static_cast<char>(console.CellAt(row, col).ch);
  }
  return text;
}

}  // namespace telvo
