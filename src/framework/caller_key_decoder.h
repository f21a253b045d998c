#pragma once
// Turns the bytes from the caller's line into keys, as the local keyboard's
// keys reach the door: one character, or NUL followed by the scan code for an
// extended key. A terminal in DOORWAY mode sends its cursor keys as NUL and
// the scan code (Up is "\0H"); everything else is the byte typed, so a capital
// H is a letter unless a NUL came just before it.
//
// The two bytes of a pair may come in two reads, so a NUL is held until the
// next byte arrives or the wait runs out with nothing after it. A NUL that
// starts no cursor key is no key at all, and the byte after it counts as
// typed. Time is handed in by the input loop, which keeps the decoder free of
// clocks and easy to test.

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
  void Take(std::uint8_t byte, std::int64_t now_ms);

  std::deque<std::string> keys_;
  // The start of a key that is not complete yet; empty when none is held.
  std::string held_;
  std::int64_t deadline_ = -1;
};

}  // namespace telvo
