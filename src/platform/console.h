#pragma once
// The sysop's local screen and keyboard.
//
// The screen is 80 columns by 25 rows; rows 1 to 23 are the work area (the
// scroll region), rows 24 and 25 the status line. Every implementation keeps a
// model of the cells, updated from the same bytes it shows, so that a cell can
// be read back (the box shadow does) and a test can look at the screen.
// Bytes are code page 437; a real terminal is shown their UTF-8 equivalents.

#include <cstdint>
#include <string>
#include <string_view>

namespace telvo {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kWorkAreaRows = 23;

// PC text attribute: foreground in bits 0-3, background in bits 4-6, blink in
// bit 7.
using Attribute = std::uint8_t;

struct Cell {
  std::uint8_t ch = ' ';
  Attribute attr = 0x07;
};

class Console {
 public:
  virtual ~Console() = default;

  // Output the way the caller's terminal gets it: text with ANSI sequences
  // (cursor position, colours, erase, save/restore), at the cursor, scrolling
  // rows 1 to 23. Sequences the console does not understand are dropped, never
  // passed on to the sysop's terminal.
  virtual void Write(std::string_view bytes) = 0;
  // Glyphs only, at a fixed place: every byte is its code page 437 character,
  // controls included (24 to 27 are the arrows). Never scrolls; clipped at
  // column 80. The cursor is left after the last glyph.
  virtual void PutGlyphs(int row, int col, std::string_view bytes,
                         Attribute attr) = 0;
  virtual void MoveCursor(int row, int col) = 0;
  virtual void SetAttribute(Attribute attr) = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Sounds the speaker: a bell on the sysop's terminal.
  virtual void Bell() = 0;

  virtual int CursorRow() const = 0;
  virtual int CursorColumn() const = 0;
  virtual Cell CellAt(int row, int col) const = 0;

  // Whether the sysop's screen is shown on a real terminal right now. Turning
  // it off keeps the model up to date; turning it on repaints the terminal.
  virtual void SetVisible(bool visible) = 0;

  // The next local key: "" when none is waiting, one character, or NUL
  // followed by the PC scan code for an extended key.
  virtual std::string ReadKey() = 0;
  // The descriptor to poll for keys, or -1 when there is no local keyboard.
  virtual int KeyFd() const = 0;
  // Milliseconds until a half-received key sequence must be decided (a lone
  // Esc), or -1 when nothing is pending.
  virtual int KeyDeadlineMillis() const = 0;

  // The terminal device, for the sysop shell; -1 without a local console.
  virtual int TerminalFd() const = 0;
  // Gives the terminal its modes from before the door (for the sysop shell),
  // and takes it over again afterwards.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

// Text of one screen row as code page 437 bytes (trailing blanks kept).
std::string RowText(const Console& console, int row);

}  // namespace telvo
