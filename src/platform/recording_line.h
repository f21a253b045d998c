#pragma once
// A caller's line for tests: keeps every byte the door sends, hands out bytes a
// test queued as the caller's typing, and can lose its carrier on demand. It is
// taken to be open from the start so that a test need not open it first.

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
  void Send(std::string_view bytes) override {
    ++sends_;
    if (!CarrierGone()) sent_.append(bytes);
  }
  bool NoCarrier() override { return dropped_ && !closed_; }
  bool CarrierGoneWithoutReading() override { return dropped_ && !closed_; }
  void SetDtr(bool raised) override {
    ++dtr_calls_;
    dtr_ = raised;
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
  bool dropped_ = false;
  bool closed_ = false;
  bool dtr_ = true;
  int sends_ = 0, opens_ = 0, closes_ = 0, dtr_calls_ = 0;
};

}  // namespace telvo
