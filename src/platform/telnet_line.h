#pragma once
// The caller's line on a telnet connection the board handed down
// ("telnet:N"): an FdLine whose bytes go through the telnet protocol, so the
// door reads only what the caller typed and the client receives well-formed
// telnet. The client is asked for a binary 8-bit stream when the line is
// first opened; negotiation carries over when the door opens it again, since
// the connection does too.
//
// XON and XOFF are taken out below the protocol, as on every line, so a
// subnegotiation carrying 17 or 19 (none that the door asks for does) would
// lose that byte to flow control. A transfer program gets the connection
// itself, as on "fd:N": escaping its bytes for telnet is its own business.

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/fd_line.h"
#include "platform/telnet_protocol.h"

namespace telvo {

class TelnetLine : public FdLine {
 public:
  explicit TelnetLine(int fd);

  // Takes the descriptor over and, the first time, sends the door's offers.
  void Open() override;
  void Close() override;
  // Discards what the caller typed; commands that came with it are still
  // answered.
  void Flush() override;
  bool DataReady() override;
  std::uint8_t GetByte() override;
  void Send(std::string_view bytes) override;

  const TelnetProtocol& protocol() const { return protocol_; }

 private:
  // Runs every byte waiting on the connection through the protocol, keeps
  // the caller's data and sends the answers the door owes.
  void Decode();

  TelnetProtocol protocol_;
  std::deque<std::uint8_t> typed_;
  bool offered_ = false;
  bool draining_ = false;
};

}  // namespace telvo
