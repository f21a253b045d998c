/*
 * Puts every byte the line reads through TelnetProtocol, handing only the typed bytes on to
 * TakeTyped and collecting replies for the client in replies_. Those replies go out before and
 * after each send, after each flush and after each DataReady check.
 */
#include "platform/telnet_line.h"

namespace telvo {

TelnetLine::TelnetLine(int fd) : FdLine(fd, fd) {}

void TelnetLine::Open() {
  if (IsOpen()) return;
  FdLine::Open();
  // Offers are sent only on the first Open.
  if (offered_) return;
  offered_ = true;
  FdLine::Send(protocol_.Offers());
}

void TelnetLine::ReceiveRaw(const unsigned char* bytes, std::size_t count) {
  std::string typed;
  protocol_.Receive(
      std::string_view(reinterpret_cast<const char*>(bytes), count), typed,
      replies_);
  TakeTyped(reinterpret_cast<const unsigned char*>(typed.data()), typed.size());
}

void TelnetLine::SendReplies() {
  if (replies_.empty()) return;
  std::string replies;
  // Swapping empties replies_ before the send, so replies added while FdLine::Send reads land in a
  // fresh string.
  replies.swap(replies_);
  FdLine::Send(replies);
}

void TelnetLine::Flush() {
  FdLine::Flush();
  SendReplies();
}

bool TelnetLine::DataReady() {
  const bool ready = FdLine::DataReady();
  SendReplies();
  return ready;
}

void TelnetLine::Send(std::string_view bytes) {
  SendReplies();
  FdLine::Send(protocol_.Encode(bytes));
  SendReplies();
}

}  // namespace telvo
