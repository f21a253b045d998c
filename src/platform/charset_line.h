#pragma once
// The caller's line as the caller's terminal reads it: a layer over the real
// line that sends each code page 437 byte in the caller's character set and
// takes what a UTF-8 caller types back to code page 437. Until a character
// set is chosen, and for a CP437 caller, bytes pass as they are both ways.
//
// Controls and escape sequences are ASCII and pass unchanged in every set. A
// transfer program gets the real line's descriptors, so its bytes are never
// translated.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/character_set.h"
#include "platform/line.h"
#include "platform/utf8_to_cp437.h"

namespace telvo {

class CharsetLine final : public Line {
 public:
  explicit CharsetLine(std::unique_ptr<Line> line);

  void UseCharacterSet(CharacterSet set);
  CharacterSet character_set() const { return set_; }
  // The line underneath, as the board handed it down.
  Line& inner() { return *line_; }

  void Open() override { Inner().Open(); }
  void Close() override { Inner().Close(); }
  void Flush() override;
  bool DataReady() override;
  std::uint8_t GetByte() override;
  void Send(std::string_view bytes) override;
  bool NoCarrier() override { return Inner().NoCarrier(); }
  bool CarrierGoneWithoutReading() override {
    return Inner().CarrierGoneWithoutReading();
  }
  void SetDtr(bool raised) override { Inner().SetDtr(raised); }
  bool ReopensWhenIdle() const override { return line_->ReopensWhenIdle(); }
  // The caller's pause holds back the sends of the line underneath.
  void ArmPauseWatch(PauseWatch watch) override {
    line_->ArmPauseWatch(std::move(watch));
  }
  bool PauseWatchArmed() const override { return line_->PauseWatchArmed(); }
  void DropHeldOutput() override { line_->DropHeldOutput(); }
  bool DropsHeldOutput() const override { return line_->DropsHeldOutput(); }
  int InputFd() const override { return line_->InputFd(); }
  int ChildInputFd() const override { return line_->ChildInputFd(); }
  int ChildOutputFd() const override { return line_->ChildOutputFd(); }

 private:
  // The line underneath, with its carrier watch passing a lost carrier on to
  // this layer's own watch (a report disarms it, so it is armed afresh).
  Line& Inner();

  std::unique_ptr<Line> line_;
  CharacterSet set_ = CharacterSet::kUnknown;
  Utf8ToCp437 decoder_;
  std::optional<std::uint8_t> typed_;
};

}  // namespace telvo
