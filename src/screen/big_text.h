#pragma once
// Big letters on the local screen: each character of the text drawn as an
// 8 x 8 block of fill characters (the framework's "ERROR!" banner).

#include <string_view>

#include "platform/console.h"

namespace telvo {

// Draws text with its top left pixel at row, col (1-based). Set pixels become
// the first byte of fill (the full block, 219, when fill is empty) in attr;
// unset pixels leave the screen as it was. Characters without a glyph take
// their 8 columns blank. Whatever falls outside the 80 x 25 screen is dropped.
void DrawBigText(Console& console, std::string_view text, std::string_view fill,
                 int row, int col, Attribute attr);

}  // namespace telvo
