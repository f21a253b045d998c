#pragma once
// A text with colour markup in its two printed forms: styled, with colour
// sequences in place of the spans' code characters (for a caller with colour),
// and plain, with the markup taken out (for every other caller, and the width
// by which the cursor moves).

#include <cstdint>
#include <string>
#include <string_view>

namespace telvo {

// The colours of the text outside its spans.
struct BaseColours {
  std::int16_t fg = 0;
  std::int16_t bg = 0;
  bool blink = false;
  std::int16_t color_on = -1;  // 0: every sequence is white on black
};

struct MarkedUpText {
  std::string styled;  // always starts with the base colour's sequence
  std::string plain;
};

// Colours each matched pair of code characters as a span, leftmost opening
// first; unmatched code characters stay in both forms. With `literal` no span
// is coloured, but prefixed openings still leave the plain form.
MarkedUpText RenderMarkup(std::string_view text, const BaseColours& colours,
                          bool literal);

}  // namespace telvo
