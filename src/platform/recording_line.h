#pragma once
// A caller's line for tests: keeps every byte the door sends, hands out bytes a
// test queued as the caller's typing, can lose its carrier and be paused by
// the caller on demand. It stands for a serial device unless told otherwise,
// and is taken to be open from the start so that a test need not open it
// first.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/line.h"

namespace telvo {

class RecordingLine final : public Line {
 public:
  void Open() override {
    ++opens_;
    closed_ = false;
  }
  void Close() override {
    ++closes_;
    closed_ = true;
  }
  void Flush() override { input_.clear(); }
  bool DataReady() override { return !CarrierGone() && !input_.empty(); }
  std::uint8_t GetByte() override {
    if (CarrierGone() || input_.empty()) return 0;
    std::uint8_t byte = input_.front();
    input_.pop_front();
    return byte;
  }
  // While paused, a send waits through the pause watch until Resume or a
  // lost carrier; without a watch, or once held output is dropped, its bytes
  // go to held_dropped instead.
  void Send(std::string_view bytes) override {
    ++sends_;
    for (bool begins = true; paused_ && !dropped_; begins = false) {
      if (DropsHeldOutput() || !PauseWatchArmed()) {
        held_dropped_.append(bytes);
        return;
      }
      holding_ = true;
      WaitThroughPauseWatch(begins);
      holding_ = false;
    }
    if (!CarrierGone()) sent_.append(bytes);
  }
  bool NoCarrier() override { return dropped_ && !closed_; }
  bool CarrierGoneWithoutReading() override { return dropped_ && !closed_; }
  void SetDtr(bool raised) override {
    ++dtr_calls_;
    dtr_ = raised;
  }
  bool ReopensWhenIdle() const override {
    return reopens_when_idle_ && !holding_;
  }
  int InputFd() const override { return -1; }
  int ChildInputFd() const override { return -1; }
  int ChildOutputFd() const override { return -1; }

  // Bytes the caller "types"; they wait until the door reads them.
  void Queue(std::string_view bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
  }
  // From now on the carrier is gone; the next receive or send reports it.
  void DropCarrier() { dropped_ = true; }
  // The caller's XOFF and XON.
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  // A line that is no serial device (stdio, fd:N) is never reset when idle.
  void ActAsSerialDevice(bool serial) { reopens_when_idle_ = serial; }
  std::string held_dropped() const { return held_dropped_; }

  std::string sent() const { return sent_; }
  void ClearSent() { sent_.clear(); }
  // Calls of Send, including ones whose bytes a lost carrier swallowed.
  int sends() const { return sends_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  int dtr_calls() const { return dtr_calls_; }
  bool dtr() const { return dtr_; }

 private:
  bool CarrierGone() {
    if (!dropped_) return false;
    ReportCarrierLost();
    return true;
  }

  std::deque<std::uint8_t> input_;
  std::string sent_;
  std::string held_dropped_;
  bool dropped_ = false;
  bool paused_ = false;
  bool holding_ = false;
  bool reopens_when_idle_ = true;
  bool closed_ = false;
  bool dtr_ = true;
  int sends_ = 0, opens_ = 0, closes_ = 0, dtr_calls_ = 0;
};

}  // namespace telvo
