#include "service/text_capture.h"

#include <string_view>

namespace telvo {
namespace {

constexpr std::uint8_t kNul = 0;
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCtrlZ = 26;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kDelete = 127;
constexpr std::size_t kCrLfLength = 2;
constexpr std::string_view kEndMark = ".";

bool IsKept(std::uint8_t byte) {
  return byte == kTab || (byte >= 32 && byte != kDelete);
}

}  // namespace

CaptureState TextCapture::Take(std::uint8_t byte) {
  if (state_ != CaptureState::kTaking) return state_;
  if (byte == kLineFeed && after_cr_) {
    after_cr_ = false;
    return state_;
  }
  after_cr_ = byte == kCarriageReturn;
  if (byte == kCarriageReturn || byte == kLineFeed) {
    FinishLine();
    return state_;
  }
  if (byte == kCtrlC) {
    Stop(CaptureState::kAbandoned);
    return state_;
  }
  if (byte == kCtrlZ) {
    // A line cut short by Ctrl-Z is still part of the text.
    if (!current_.empty()) FinishLine();
    if (state_ == CaptureState::kTaking) state_ = CaptureState::kEnded;
    return state_;
  }
  // A NUL is padding (after a CR, before a DOORWAY key), not a keystroke.
  if (byte != kNul) {
    if (bytes_in_line_ == 0) line_starts_with_esc_ = byte == kEscape;
    ++bytes_in_line_;
  }
  if (!IsKept(byte)) return state_;
  current_ += static_cast<char>(byte);
  // A line that can no longer fit ends the text now rather than at its line
  // end, so an endless line costs no more memory than the limit. The end
  // mark itself is never stored, so it may still come.
  if (current_ != kEndMark && !Fits(current_.size())) {
    Stop(CaptureState::kTooLong);
  }
  return state_;
}

void TextCapture::FinishLine() {
  const bool escape_alone = bytes_in_line_ == 1 && line_starts_with_esc_;
  bytes_in_line_ = 0;
  line_starts_with_esc_ = false;
  if (escape_alone) {
    Stop(CaptureState::kAbandoned);
    return;
  }
  if (current_ == kEndMark) {
    current_.clear();
    state_ = CaptureState::kEnded;
    return;
  }
  if (lines_.size() >= kMaxCaptureLines || !Fits(current_.size())) {
    Stop(CaptureState::kTooLong);
    return;
  }
  file_bytes_ += current_.size() + kCrLfLength;
  lines_.push_back(std::move(current_));
  current_.clear();
}

bool TextCapture::Fits(std::size_t line_length) const {
  return file_bytes_ + line_length + kCrLfLength <= kMaxCaptureBytes;
}

void TextCapture::Stop(CaptureState state) {
  state_ = state;
  lines_.clear();
  lines_.shrink_to_fit();
  current_.clear();
  file_bytes_ = 0;
}

}  // namespace telvo
