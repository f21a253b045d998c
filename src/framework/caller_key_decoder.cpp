#include "framework/caller_key_decoder.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace telvo {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kDel = 127;
constexpr std::uint8_t kBackspace = 8;

// Up, Down, Left and Right: the scan codes that follow a caller's NUL.
constexpr std::uint8_t kCursorScanCodes[] = {72, 80, 75, 77};

bool IsCursorScanCode(std::uint8_t byte) {
  return std::ranges::find(kCursorScanCodes, byte) !=
         std::end(kCursorScanCodes);
}

// The scan code of the final letter of ESC [ A .. ESC [ D or ESC O A ..
// ESC O D; 0 for any other.
std::uint8_t ScanCodeOfArrow(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return 72;
    case 'B':
      return 80;
    case 'C':
      return 77;
    case 'D':
      return 75;
    default:
      return 0;
  }
}

// A control sequence ends with a byte from "@" to "~"; what comes before it
// (digits, ";", "?" and the like) lies below.
bool EndsControlSequence(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void CallerKeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms) {
  for (char c : bytes) Take(static_cast<std::uint8_t>(c), now_ms);
}

void CallerKeyDecoder::Take(std::uint8_t byte, std::int64_t now_ms) {
  if (held_ == Held::kNul) {
    Release();
    if (IsCursorScanCode(byte)) {
      Cursor(byte);
      return;
    }
  } else if (held_ == Held::kEscape) {
    Release();
    if (byte == '[') {
      csi_parameters_ = false;
      Hold(Held::kCsi, now_ms);
      return;
    }
    if (byte == 'O') {
      Hold(Held::kSs3, now_ms);
      return;
    }
  } else if (held_ != Held::kNothing) {
    // A control byte never belongs to a key's sequence: the sequence was
    // cut short, and the byte (an Enter, another ESC) counts on its own.
    if (byte >= 0x20 && byte < kDel) {
      TakeInSequence(byte);
      if (held_ != Held::kNothing) Hold(held_, now_ms);
      return;
    }
    Release();
  }
  if (byte == 0) {
    // No scan code is 0: a second NUL shows that the first stood alone.
    Hold(Held::kNul, now_ms);
  } else if (byte == kEsc) {
    Hold(Held::kEscape, now_ms);
  } else {
    Typed(byte);
  }
}

void CallerKeyDecoder::TakeInSequence(std::uint8_t byte) {
  if (held_ == Held::kSs3) {
    Release();
    if (std::uint8_t scan_code = ScanCodeOfArrow(byte)) Cursor(scan_code);
    return;
  }
  if (!EndsControlSequence(byte)) {
    csi_parameters_ = true;
    return;
  }
  Release();
  const std::uint8_t scan_code = ScanCodeOfArrow(byte);
  if (scan_code != 0 && !csi_parameters_) Cursor(scan_code);
}

void CallerKeyDecoder::Hold(Held held, std::int64_t now_ms) {
  held_ = held;
  deadline_ = held == Held::kNothing ? -1 : now_ms + kScanCodeWaitMillis;
}

void CallerKeyDecoder::Typed(std::uint8_t byte) {
  if (byte == kDel) byte = kBackspace;
  keys_.emplace_back(1, static_cast<char>(byte));
}

void CallerKeyDecoder::Cursor(std::uint8_t scan_code) {
  keys_.push_back(std::string{'\0', static_cast<char>(scan_code)});
}

std::string CallerKeyDecoder::NextKey(std::int64_t now_ms) {
  if (held_ != Held::kNothing && now_ms >= deadline_) Release();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::int64_t CallerKeyDecoder::WaitMillis(std::int64_t now_ms) const {
  if (!keys_.empty()) return 0;
  if (held_ == Held::kNothing) return -1;
  return std::max<std::int64_t>(0, deadline_ - now_ms);
}

}  // namespace telvo
