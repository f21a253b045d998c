#pragma once
// Turns the bytes from the caller's line into keys, as the local keyboard's
// keys reach the door: one character, or NUL followed by the scan code for an
// extended key. A terminal in DOORWAY mode sends its cursor keys as NUL and
// the scan code (Up is "\0H"); everything else is the byte typed, so a capital
// H is a letter unless a NUL came just before it.
//
// Today's terminals send their cursor keys as ESC [ A to ESC [ D (or ESC O A
// to ESC O D), which become the same NUL pairs, and Backspace as DEL, which
// becomes the backspace character 8. Every other sequence such a terminal
// sends for a key (Home, End, the function keys, ESC [ ... ~) is swallowed
// whole. An ESC that starts no sequence is no key, and the byte after it
// counts as typed.
//
// The bytes of a key may come in separate reads, so a NUL or the start of a
// sequence is held until the next byte arrives or the wait runs out with
// nothing after it; then what was held is dropped. Time is handed in by the
// input loop, which keeps the decoder free of clocks and easy to test.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace telvo {

class CallerKeyDecoder {
 public:
  static constexpr std::int64_t kScanCodeWaitMillis = 50;

  // Takes bytes read from the line at now_ms (a steady count of
  // milliseconds). A byte that follows a held NUL completes its pair however
  // late it is read: it may have waited in the line while the door was busy.
  void Feed(std::string_view bytes, std::int64_t now_ms);
  // The next key, or "" when none is ready at now_ms. A held NUL whose wait
  // has run out by now is dropped here.
  std::string NextKey(std::int64_t now_ms);
  // How long the input loop may wait before it asks for a key again: -1 when
  // nothing is held, 0 when a key is ready or a held NUL is due.
  std::int64_t WaitMillis(std::int64_t now_ms) const;

 private:
  // What is held: the start of a key not complete yet.
  enum class Held {
    kNothing,
    kNul,     // NUL: a scan code may follow
    kEscape,  // ESC
    kCsi,     // ESC [ and any parameters
    kSs3,     // ESC O
  };

  void Take(std::uint8_t byte, std::int64_t now_ms);
  void TakeInSequence(std::uint8_t byte);
  void Hold(Held held, std::int64_t now_ms);
  void Release() { Hold(Held::kNothing, -1); }
  void Typed(std::uint8_t byte);
  void Cursor(std::uint8_t scan_code);

  std::deque<std::string> keys_;
  Held held_ = Held::kNothing;
  // ESC [ followed by parameters is never a plain cursor key.
  bool csi_parameters_ = false;
  std::int64_t deadline_ = -1;
};

}  // namespace telvo
