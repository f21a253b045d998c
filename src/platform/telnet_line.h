#pragma once
// The caller's line on a telnet connection the board handed down
// ("telnet:N"): an FdLine whose bytes go through the telnet protocol, so the
// door reads only what the caller typed and the client receives well-formed
// telnet. The client is asked for a binary 8-bit stream when the line is
// first opened; negotiation carries over when the door opens it again, since
// the connection does too.
//
// Flow control applies to what the caller typed, after the protocol is
// decoded: a 17 or 19 inside a window-size report is no XON or XOFF. A
// transfer program gets the connection itself, as on "fd:N": escaping its
// bytes for telnet is its own business.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fd_line.h"
#include "platform/telnet_protocol.h"

namespace telvo {

class TelnetLine : public FdLine {
 public:
  explicit TelnetLine(int fd);

  // Takes the descriptor over and, the first time, sends the door's offers.
  void Open() override;
  // Discards what the caller typed; commands that came with it are still
  // answered.
  void Flush() override;
  bool DataReady() override;
  void Send(std::string_view bytes) override;

  const TelnetProtocol& protocol() const { return protocol_; }

 protected:
  void ReceiveRaw(const unsigned char* bytes, std::size_t count) override;

 private:
  // Answers owed to the client are collected while bytes are read (which may
  // happen in the middle of a send) and sent at the next safe moment.
  void SendReplies();

  TelnetProtocol protocol_;
  std::string replies_;
  bool offered_ = false;
};

}  // namespace telvo
