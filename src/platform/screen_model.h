#pragma once
// The door's own picture of the sysop's screen: 80 by 25 cells, the cursor and
// the current colour, updated by interpreting the same ANSI output that the
// caller receives. Interpreted output lives in the work area (rows 1 to 23);
// only PutGlyphs reaches the status rows 24 and 25.
//
// The model also remembers what changed since the last ClearDamage (cells and
// whole work-area scrolls), so a renderer can bring a real terminal up to date
// without ever passing the caller's bytes through.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace telvo {

class ScreenModel {
 public:
  ScreenModel();

  // Interprets text with ANSI sequences at the cursor. A sequence may be split
  // across calls; anything not understood is consumed and ignored.
  void Write(std::string_view bytes);
  // Writes every byte as its glyph, controls included, from (row, col) on;
  // clipped at column 80, never scrolls, cursor left after the last glyph.
  void PutGlyphs(int row, int col, std::string_view bytes, Attribute attr);
  // Places the cursor anywhere on the screen (clamped to it).
  void MoveCursor(int row, int col);
  void SetAttribute(Attribute attr);
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }
  // Counts a bell without touching the cursor (Write would pull a cursor on
  // the status rows back into the work area).
  void RingBell() { ++bells_; }

  int CursorRow() const { return row_; }
  int CursorColumn() const { return col_; }
  bool CursorVisible() const { return cursor_visible_; }
  Attribute CurrentAttribute() const;
  // The cell at (row, col); a blank cell outside the screen.
  Cell At(int row, int col) const;
  // BEL bytes interpreted so far.
  std::uint64_t Bells() const { return bells_; }

  // Damage since the last ClearDamage. Scrolls happen before the dirty cells
  // are drawn: a cell's dirty mark moves with its contents when the work area
  // scrolls. At most kWorkAreaRows scrolls are counted; by then every work-area
  // row is dirty anyway.
  int PendingScrolls() const { return pending_scrolls_; }
  bool IsDirty(int row, int col) const;
  void MarkAllDirty() { dirty_.set(); }
  void ClearDamage();

 private:
  enum class State {
    kGround,
    kEscape,              // after ESC
    kEscapeIntermediate,  // ESC ( B and the like
    kCsi,                 // ESC [
    kString,              // ESC ] ... BEL and other control strings
    kStringEscape,        // ESC inside a control string
  };

  using Damage = std::bitset<kScreenRows * kScreenColumns>;

  // Whether Ground prints the byte (rather than acting on it).
  static bool IsGlyph(std::uint8_t byte);
  // Prints bytes from `byte` while they are glyphs; returns the first that
  // is not (or end).
  const std::uint8_t* PrintRun(const std::uint8_t* byte,
                               const std::uint8_t* end);
  void Step(std::uint8_t byte);
  void Ground(std::uint8_t byte);
  void Print(std::uint8_t byte);
  void LineFeed();
  void ScrollWorkArea();
  void Erase(int row, int from_col, int to_col);
  void DispatchCsi(std::uint8_t final_byte);
  void SelectGraphicRendition(const int* params, int count);
  void SetCell(int row, int col, Cell cell);
  static int Index(int row, int col) {
    return (row - 1) * kScreenColumns + (col - 1);
  }

  Cell cells_[kScreenRows * kScreenColumns];
  Damage dirty_;
  int pending_scrolls_ = 0;

  int row_ = 1, col_ = 1;
  // The last column was written: the next printable byte starts a new row.
  bool wrap_pending_ = false;
  int saved_row_ = 1, saved_col_ = 1;
  bool cursor_visible_ = true;
  std::uint64_t bells_ = 0;

  // Colours in PC order (0 black, 1 blue ... 7 light grey).
  int foreground_ = 7, background_ = 0;
  bool bright_ = false, blink_ = false, reverse_ = false;

  State state_ = State::kGround;
  std::string params_;  // parameter bytes of the CSI being read
  bool params_overflow_ = false;
  bool csi_intermediate_ = false;
  int string_length_ = 0;
};

}  // namespace telvo
