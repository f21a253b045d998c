#pragma once
// Brings a terminal up to date with a ScreenModel: the model's damage becomes
// cursor moves, colours and UTF-8 text, so a terminal only ever sees what the
// model understood and never the caller's bytes as they came. Every console
// that shows the model on a terminal (the local one, an attached sysop) draws
// through one of these.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_model.h"

namespace telvo {

class ScreenRenderer {
 public:
  // Autowrap off, so a glyph in column 80 never moves the terminal's cursor;
  // the scroll region matches the work area, so a line feed on row 23 scrolls
  // exactly what the model scrolls.
  static constexpr std::string_view kTakeOver =
      "\x1b[?7l\x1b[1;23r\x1b[0m\x1b[2J";
  static constexpr std::string_view kGiveBack =
      "\x1b[r\x1b[0m\x1b[?25h\x1b[?7h";

  // Appends the modes the renderer relies on and, when visible, the whole
  // screen.
  void TakeOver(ScreenModel& model, bool visible, std::string& out);
  // Appends what gives the terminal its usual modes back, with the cursor
  // where the door left it, so a shell prompt follows the door's last words.
  void GiveBack(const ScreenModel& model, std::string& out) const;
  // Appends the whole screen, whatever the terminal showed before.
  void Repaint(ScreenModel& model, bool visible, std::string& out);
  // Appends the damage since the last call and clears it. With visible false
  // only a bell is appended: the speaker sounds while the display is off too.
  void Render(ScreenModel& model, bool visible, std::string& out);
  // Clears the damage with nothing to draw it on; a bell is not saved up.
  void Discard(ScreenModel& model);

 private:
  static void AppendCursorPosition(int row, int col, std::string& out);
  static void AppendAttribute(Attribute attr, std::string& out);

  bool terminal_cursor_visible_ = true;
  std::uint64_t bells_rung_ = 0;
};

}  // namespace telvo
