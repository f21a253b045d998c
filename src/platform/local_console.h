#pragma once
// The sysop's console on Linux: a ScreenModel that is always up to date, shown
// on a terminal when there is one, and the terminal's keyboard decoded into PC
// keys.
//
// The terminal only ever sees what the model understood, re-rendered as cursor
// moves, colours and UTF-8 text; the caller's bytes are never passed through,
// so a sequence hidden in caller text cannot reach the sysop's terminal.

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/screen_model.h"
#include "platform/screen_renderer.h"

namespace telvo {

class LocalConsole final : public Console {
 public:
  // Takes over terminal_fd (and closes it when done); -1 gives a console with
  // the model only and no keyboard. A descriptor that is no terminal (a
  // socket, say) is used as it is, without modes. The clock times the wait
  // for a lone Esc.
  LocalConsole(int terminal_fd, Clock& clock);
  ~LocalConsole() override;
  LocalConsole(const LocalConsole&) = delete;
  LocalConsole& operator=(const LocalConsole&) = delete;

  void Write(std::string_view bytes) override;
  void PutGlyphs(int row, int col, std::string_view bytes,
                 Attribute attr) override;
  void MoveCursor(int row, int col) override;
  void SetAttribute(Attribute attr) override;
  void ShowCursor(bool visible) override;
  void Bell() override;

  int CursorRow() const override { return model_.CursorRow(); }
  int CursorColumn() const override { return model_.CursorColumn(); }
  Cell CellAt(int row, int col) const override { return model_.At(row, col); }

  void SetVisible(bool visible) override;

  std::string ReadKey() override;
  int KeyFd() const override;
  // Also 0 while keys decoded from an earlier read are waiting, so a wait on
  // KeyFd never sleeps on keys already in hand.
  int KeyDeadlineMillis() const override;

  int TerminalFd() const override { return fd_; }
  void Suspend() override;
  void Resume() override;

  // For tests and for the door's own checks.
  bool CursorVisible() const { return model_.CursorVisible(); }
  std::uint64_t BellCount() const { return model_.Bells(); }

 private:
  bool Showing() const { return fd_ >= 0 && visible_ && !suspended_; }
  void TakeOver();
  void GiveBack();
  // Brings the terminal up to date with the model and sends it in one write.
  void Render();
  void Repaint();
  void Flush();
  void ReadKeyboard();

  ScreenModel model_;
  ScreenRenderer renderer_;
  KeyDecoder keys_;
  Clock& clock_;
  int fd_;
  bool have_modes_ = false;  // false when the descriptor is no terminal
  termios saved_modes_{};
  bool visible_ = true;
  bool suspended_ = false;
  bool keyboard_gone_ = false;
  bool output_gone_ = false;
  std::string out_;
};

}  // namespace telvo
