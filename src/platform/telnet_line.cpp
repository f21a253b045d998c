#include "platform/telnet_line.h"

#include <string>

namespace telvo {

TelnetLine::TelnetLine(int fd) : FdLine(fd, fd) {}

void TelnetLine::Open() {
  if (IsOpen()) return;
  FdLine::Open();
  if (offered_) return;
  offered_ = true;
  FdLine::Send(protocol_.Offers());
}

void TelnetLine::Close() {
  FdLine::Close();
  typed_.clear();
}

void TelnetLine::Decode() {
  std::string wire;
  {
    // Reset on every way out: a lost carrier's watch may end the call
    // from inside the drain.
    struct Draining {
      bool& flag;
      explicit Draining(bool& f) : flag(f) { flag = true; }
      ~Draining() { flag = false; }
    } draining(draining_);
    while (FdLine::DataReady()) {
      wire.push_back(static_cast<char>(FdLine::GetByte()));
    }
  }
  if (wire.empty()) return;
  std::string data, replies;
  protocol_.Receive(wire, data, replies);
  typed_.insert(typed_.end(), data.begin(), data.end());
  if (!replies.empty()) FdLine::Send(replies);
}

void TelnetLine::Flush() {
  Decode();
  typed_.clear();
}

bool TelnetLine::DataReady() {
  // The base's GetByte asks DataReady whether a byte waits; while Decode
  // drains it, the question is about the connection's raw bytes.
  if (draining_) return FdLine::DataReady();
  Decode();
  // As on any line, nothing counts as typed once the carrier is gone.
  if (typed_.empty() || FdLine::NoCarrier()) return false;
  return true;
}

std::uint8_t TelnetLine::GetByte() {
  if (!DataReady()) return 0;
  const std::uint8_t byte = typed_.front();
  typed_.pop_front();
  return byte;
}

void TelnetLine::Send(std::string_view bytes) {
  FdLine::Send(protocol_.Encode(bytes));
}

}  // namespace telvo
