#include "framework/caller_key_decoder.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace telvo {
namespace {

// Up, Down, Left and Right: the scan codes that follow a caller's NUL.
constexpr std::uint8_t kCursorScanCodes[] = {72, 80, 75, 77};

bool IsCursorScanCode(std::uint8_t byte) {
  return std::ranges::find(kCursorScanCodes, byte) !=
         std::end(kCursorScanCodes);
}

}  // namespace

void CallerKeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms) {
  for (char c : bytes) Take(static_cast<std::uint8_t>(c), now_ms);
}

void CallerKeyDecoder::Take(std::uint8_t byte, std::int64_t now_ms) {
  const bool after_nul = !held_.empty();
  held_.clear();
  deadline_ = -1;
  if (byte == 0) {
    // No scan code is 0: a second NUL shows that the first stood alone.
    held_.assign(1, '\0');
    deadline_ = now_ms + kScanCodeWaitMillis;
  } else if (after_nul && IsCursorScanCode(byte)) {
    keys_.push_back(std::string{'\0', static_cast<char>(byte)});
  } else {
    keys_.emplace_back(1, static_cast<char>(byte));
  }
}

std::string CallerKeyDecoder::NextKey(std::int64_t now_ms) {
  if (!held_.empty() && now_ms >= deadline_) {
    held_.clear();
    deadline_ = -1;
  }
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::int64_t CallerKeyDecoder::WaitMillis(std::int64_t now_ms) const {
  if (!keys_.empty()) return 0;
  if (held_.empty()) return -1;
  return std::max<std::int64_t>(0, deadline_ - now_ms);
}

}  // namespace telvo
