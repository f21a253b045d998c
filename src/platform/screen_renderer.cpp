#include "platform/screen_renderer.h"

#include "platform/cp437.h"

namespace telvo {
namespace {

// PC colour order (blue first) to ANSI (red first); its own inverse.
constexpr char kPcToAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

void ScreenRenderer::TakeOver(ScreenModel& model, bool visible,
                              std::string& out) {
  out += kTakeOver;
  Repaint(model, visible, out);
}

void ScreenRenderer::GiveBack(const ScreenModel& model,
                              std::string& out) const {
  out += kGiveBack;
  // Resetting the scroll region homes the cursor.
  AppendCursorPosition(model.CursorRow(), model.CursorColumn(), out);
}

void ScreenRenderer::Repaint(ScreenModel& model, bool visible,
                             std::string& out) {
  model.ClearDamage();
  model.MarkAllDirty();
  terminal_cursor_visible_ = !model.CursorVisible();
  Render(model, visible, out);
}

void ScreenRenderer::Discard(ScreenModel& model) {
  bells_rung_ = model.Bells();
  model.ClearDamage();
}

void ScreenRenderer::Render(ScreenModel& model, bool visible,
                            std::string& out) {
  const bool ring = model.Bells() != bells_rung_;
  bells_rung_ = model.Bells();
  if (visible) {
    const int scrolls = model.PendingScrolls();
    // A full screen of scrolling has left every row dirty: just redraw.
    if (scrolls > 0 && scrolls < kWorkAreaRows) {
      AppendCursorPosition(kWorkAreaRows, 1, out);
      out.append(scrolls, '\n');
    }
    int shown_attr = -1;
    for (int row = 1; row <= kScreenRows; ++row) {
      int col = 1;
      while (col <= kScreenColumns) {
        if (!model.IsDirty(row, col)) {
          ++col;
          continue;
        }
        AppendCursorPosition(row, col, out);
        for (; col <= kScreenColumns && model.IsDirty(row, col); ++col) {
          const Cell cell = model.At(row, col);
          if (cell.attr != shown_attr) {
            AppendAttribute(cell.attr, out);
            shown_attr = cell.attr;
          }
          AppendCp437AsUtf8(out, cell.ch);
        }
      }
    }
    if (model.CursorVisible() != terminal_cursor_visible_) {
      terminal_cursor_visible_ = model.CursorVisible();
      out += terminal_cursor_visible_ ? "\x1b[?25h" : "\x1b[?25l";
    }
    AppendCursorPosition(model.CursorRow(), model.CursorColumn(), out);
  }
  model.ClearDamage();
  // Several bells in one call make one sound.
  if (ring) out += '\a';
}

void ScreenRenderer::AppendCursorPosition(int row, int col, std::string& out) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

void ScreenRenderer::AppendAttribute(Attribute attr, std::string& out) {
  // Bright foregrounds use the 90-97 range: bold alone gives a heavier font
  // instead of a brighter colour on many terminals.
  out += "\x1b[0;";
  out += (attr & 0x08) ? '9' : '3';
  out += kPcToAnsi[attr & 0x07];
  out += ";4";
  out += kPcToAnsi[(attr >> 4) & 0x07];
  if (attr & 0x80) out += ";5";
  out += 'm';
}

}  // namespace telvo
