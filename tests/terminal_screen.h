#pragma once
// A real terminal emulator (libvterm) reading what the door sends, so a test
// sees the caller's or the sysop's screen the way a person would.

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace telvo::e2e {

// How a terminal reads the bytes it gets: each as the character of that code
// (the caller's screen of most tests, so they can look for the bytes sent), as
// UTF-8, or as a PC terminal does, every byte above 127 a CP437 character.
enum class Reads { kBytes, kUtf8, kCp437 };

class TerminalScreen {
 public:
  TerminalScreen(int rows, int cols, Reads reads);
  // utf8: the sysop's console is UTF-8; a caller's terminal takes bytes as they
  // are.
  TerminalScreen(int rows, int cols, bool utf8)
      : TerminalScreen(rows, cols, utf8 ? Reads::kUtf8 : Reads::kBytes) {}
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Feed(std::string_view bytes);
  // Row 1..rows as UTF-8 text, trailing blanks removed.
  std::string Row(int row) const;
  // Every row joined by newlines.
  std::string Text() const;
  bool Shows(std::string_view text) const {
    return Text().find(text) != std::string::npos;
  }
  // The foreground colour index (0-15) of a cell, for colour checks.
  int ForegroundAt(int row, int col) const;
  // The background colour index (0-7) of a cell.
  int BackgroundAt(int row, int col) const;
  // What the terminal answers on its own (the reply to a cursor report
  // request).
  std::string TakeAnswers();

 private:
  int rows_, cols_;
  Reads reads_;
  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace telvo::e2e
