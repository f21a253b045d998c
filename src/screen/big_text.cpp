#include "screen/big_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/big_font.h"

namespace telvo {

void DrawBigText(Console& console, std::string_view text, std::string_view fill,
                 int row, int col, Attribute attr) {
  if (text.empty()) return;
  const char fill_byte = fill.empty() ? static_cast<char>(219) : fill.front();
  // Only characters that reach the screen matter; this also keeps the column
  // arithmetic far from overflow for any length of text.
  const long long first_col = col;
  const std::size_t visible_chars =
      first_col > kScreenColumns
          ? 0
          : std::min<std::size_t>(
                text.size(),
                static_cast<std::size_t>(
                    (kScreenColumns - first_col) / kBigGlyphSize + 1));

  for (int font_row = 0; font_row < kBigGlyphSize; ++font_row) {
    const long long screen_row = static_cast<long long>(row) + font_row;
    if (screen_row < 1 || screen_row > kScreenRows) continue;

    // Which screen columns of this row get a pixel; runs of them then go out
    // as one write each.
    std::array<bool, kScreenColumns + 1> set{};
    for (std::size_t index = 0; index < visible_chars; ++index) {
      const std::uint8_t bits =
          BigFontGlyph(static_cast<std::uint8_t>(text[index]))[font_row];
      for (int pixel = 0; pixel < kBigGlyphSize; ++pixel) {
        const long long screen_col =
            first_col + kBigGlyphSize * static_cast<long long>(index) + pixel;
        if (screen_col < 1 || screen_col > kScreenColumns) continue;
        if (bits & (0x80 >> pixel)) set[screen_col] = true;
      }
    }
    for (int start = 1; start <= kScreenColumns;) {
      if (!set[start]) {
        ++start;
        continue;
      }
      int end = start;
      while (end + 1 <= kScreenColumns && set[end + 1]) ++end;
      console.PutGlyphs(static_cast<int>(screen_row), start,
                        std::string(end - start + 1, fill_byte), attr);
      start = end + 1;
    }
  }
}

}  // namespace telvo
