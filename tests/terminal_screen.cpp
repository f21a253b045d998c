/*
 * Wraps libvterm so bytes fed in are drawn into a cell grid that tests read back as text and
 * colours. The constructor turns UTF-8 decoding off only for kBytes; Feed turns CP437 bytes above
 * 127 into UTF-8 first, so kCp437 depends on that UTF-8 mode. Readers take 1-based rows and
 * columns and convert them to vterm's 0-based positions.
 */
#include "terminal_screen.h"

#include <vterm.h>

#include "platform/cp437.h"

namespace telvo::e2e {

TerminalScreen::TerminalScreen(int rows, int cols, Reads reads)
    : rows_(rows), cols_(cols), reads_(reads), vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, reads == Reads::kBytes ? 0 : 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Feed(std::string_view bytes) {
  if (reads_ == Reads::kCp437) {
    std::string glyphs;
    for (char c : bytes) {
      // ASCII bytes pass through unchanged; only bytes 0x80-0xFF are mapped.
      if (static_cast<unsigned char>(c) < 0x80) {
        glyphs += c;
      } else {
        AppendCp437AsUtf8(glyphs, static_cast<std::uint8_t>(c));
      }
    }
    vterm_input_write(vt_, glyphs.data(), glyphs.size());
    return;
  }
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string TerminalScreen::Row(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) {
    // Row passes col unchanged because its loop is already 0-based; only row is shifted.
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
    // An empty cell has no character and reads as a blank.
    uint32_t ch = cell.chars[0] ? cell.chars[0] : ' ';
    if (ch < 0x80) {
      text += static_cast<char>(ch);
    } else if (ch < 0x800) {
      text += static_cast<char>(0xC0 | (ch >> 6));
      text += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      text += static_cast<char>(0xE0 | (ch >> 12));
      text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (ch >> 18));
      text += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  // On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string TerminalScreen::Text() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += Row(row) + "\n";
  return text;
}

int TerminalScreen::ForegroundAt(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  if (!VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
  int index = cell.fg.indexed.idx;
  // Bold on a base colour reads as its bright index, so bold colour 1 gives 9.
  if (cell.attrs.bold && index < 8) index += 8;
  return index;
}

int TerminalScreen::BackgroundAt(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  // The terminal's own background is black.
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return 0;
  // A colour given directly as RGB rather than by index yields -1.
  return VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -1;
}

std::string TerminalScreen::TakeAnswers() {
  std::string answers;
  char buffer[256];
  size_t n;
  // Reads until vterm has no output left, so replies larger than the buffer come back whole.
  while ((n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0)
    answers.append(buffer, n);
  return answers;
}

}  // namespace telvo::e2e
