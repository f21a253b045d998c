#pragma once
// Turns the bytes an xterm-compatible terminal sends for its keys into the keys
// a PC keyboard gives the door: one character, or NUL followed by the scan
// code for an extended key (Up is "\0H", F3 is "\0;").
//
// An Esc key and the start of a key sequence look alike, so a lone ESC is held
// until the rest arrives or 50 ms pass. Time is handed in by the caller, which
// keeps the decoder free of clocks and easy to test.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace telvo {

class KeyDecoder {
 public:
  static constexpr std::int64_t kEscapeWaitMillis = 50;

  // Takes bytes that arrived at now_ms (a steady count of milliseconds).
  void Feed(std::string_view bytes, std::int64_t now_ms);
  // The next key, or "" when none is ready at now_ms.
  std::string NextKey(std::int64_t now_ms);
  // When a held sequence must be decided (on the same count as now_ms), or -1
  // when nothing is held.
  std::int64_t PendingDeadline() const { return deadline_; }
  // Whether a decoded key is waiting to be taken.
  bool HasKey() const { return !keys_.empty(); }

 private:
  void Take(std::uint8_t byte);
  void TakeInSequence(std::uint8_t byte);
  void TakeUtf8(std::uint8_t byte);
  void FinishSequence(std::uint8_t final_byte);
  void ExpireIfDue(std::int64_t now_ms);
  void Extended(std::uint8_t scan_code);

  std::deque<std::string> keys_;
  // The held sequence, starting with ESC; empty when none is held.
  std::string sequence_;
  bool sequence_overflow_ = false;
  std::int64_t deadline_ = -1;
  // A UTF-8 character typed on the console, and how many bytes it still lacks.
  std::string utf8_;
  int utf8_missing_ = 0;
};

}  // namespace telvo
