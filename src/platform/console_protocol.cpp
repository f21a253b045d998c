/*
 * Sends and receives one console message per sendmsg or recvmsg: the kind byte and the body are
 * gathered from two buffers, and an optional descriptor travels as SCM_RIGHTS ancillary data.
 * Receiving never blocks; a sender chooses whether to.
 */
#include "platform/console_protocol.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace telvo {

SendOutcome SendConsoleMessage(int socket, ConsoleMessage kind,
                               std::string_view body, int fd, bool wait) {
  const char kind_byte = static_cast<char>(kind);
  iovec parts[2] = {
      {const_cast<char*>(&kind_byte), 1},
      {const_cast<char*>(body.data()), body.size()},
  };
  msghdr header{};
  header.msg_iov = parts;
  // An empty body sends only the kind byte, so every message is at least one byte long.
  header.msg_iovlen = body.empty() ? 1 : 2;
  // Room for exactly one descriptor; the alignment lets CMSG_FIRSTHDR treat the buffer as a
  // cmsghdr.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* passed = CMSG_FIRSTHDR(&header);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(passed), &fd, sizeof(int));
  }
  // MSG_NOSIGNAL turns sending to a closed peer into EPIPE, reported as kGone, instead of SIGPIPE.
  const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
  for (;;) {
    if (sendmsg(socket, &header, flags) >= 0) return SendOutcome::kSent;
    if (errno == EINTR) continue;
    // ENOBUFS too: the receiver's queue is full of unread messages.
    if (errno == EAGAIN || errno == ENOBUFS) return SendOutcome::kFull;
    return SendOutcome::kGone;
  }
}

ReceiveOutcome ReceiveConsoleMessage(int socket, ReceivedMessage& message) {
  std::vector<char> buffer(kMaxConsoleMessage + 1);
  iovec part{buffer.data(), buffer.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t n;
  bool reset_seen = false;
  for (;;) {
    // MSG_CMSG_CLOEXEC makes a received descriptor close-on-exec as it arrives.
    n = recvmsg(socket, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    // A side that closes with our message unread reports a reset first, once;
    // what it said before closing still waits behind it.
    if (n < 0 && errno == ECONNRESET && !reset_seen) {
      reset_seen = true;
      continue;
    }
    break;
  }
  if (n < 0 && errno == EAGAIN) return ReceiveOutcome::kNothing;
  // Zero bytes means the peer closed; any other error, a second reset included, also counts as
  // closed.
  if (n <= 0) return ReceiveOutcome::kClosed;

  message.fd = -1;
  for (cmsghdr* passed = CMSG_FIRSTHDR(&header); passed != nullptr;
       passed = CMSG_NXTHDR(&header, passed)) {
    if (passed->cmsg_level != SOL_SOCKET || passed->cmsg_type != SCM_RIGHTS)
      continue;
    // The count is the control message's length less its header: for example 20 - 16 = 4 bytes
    // gives one int.
    const std::size_t count = (passed->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(passed) + i * sizeof(int), sizeof fd);
      // Only one descriptor is ever meant to come; any other is not kept.
      if (message.fd < 0) {
        message.fd = fd;
      } else {
        close(fd);
      }
    }
  }
  // n is at least 1 here, so the kind byte exists and the body is the remaining n - 1 bytes.
  message.kind = static_cast<ConsoleMessage>(buffer[0]);
  message.body.assign(buffer.data() + 1, static_cast<std::size_t>(n) - 1);
  return ReceiveOutcome::kMessage;
}

}  // namespace telvo
