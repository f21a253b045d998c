/*
 * Every use of the line underneath goes through Inner, which rearms the carrier watch after a
 * report. Sends translate bytes from 128 up; UTF-8 typing is decoded into typed_, which DataReady
 * fills and GetByte empties.
 */
#include "platform/charset_line.h"

#include <string>

#include "platform/cp437.h"
#include "platform/cp437_ascii.h"

namespace telvo {

CharsetLine::CharsetLine(std::unique_ptr<Line> line) : line_(std::move(line)) {}

Line& CharsetLine::Inner() {
  if (!line_->CarrierWatchArmed()) {
    line_->ArmCarrierWatch([this] { ReportCarrierLost(); });
  }
  return *line_;
}

void CharsetLine::UseCharacterSet(CharacterSet set) {
  set_ = set;
  // A half-decoded sequence from the old set must not join bytes read under the new one.
  decoder_.Reset();
}

void CharsetLine::Flush() {
  Inner().Flush();
  decoder_.Reset();
  typed_.reset();
}

bool CharsetLine::DataReady() {
  Line& line = Inner();
  if (set_ != CharacterSet::kUtf8)
    return typed_.has_value() || line.DataReady();
  while (!typed_ && line.DataReady()) typed_ = decoder_.Take(line.GetByte());
  return typed_.has_value();
}

std::uint8_t CharsetLine::GetByte() {
  if (!DataReady()) {
    // Still asked, so a lost carrier is noticed here as on the line itself.
    return set_ == CharacterSet::kUtf8 ? 0 : Inner().GetByte();
  }
  if (!typed_) return Inner().GetByte();
  const std::uint8_t byte = *typed_;
  typed_.reset();
  return byte;
}

void CharsetLine::Send(std::string_view bytes) {
  if (set_ != CharacterSet::kUtf8 && set_ != CharacterSet::kAscii) {
    Inner().Send(bytes);
    return;
  }
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 128) {
      out += c;
    } else if (set_ == CharacterSet::kUtf8) {
      AppendCp437AsUtf8(out, byte);
    } else {
      out += Cp437ToAscii(byte);
    }
  }
  Inner().Send(out);
}

}  // namespace telvo
