#include "platform/posix_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace telvo {
namespace {

constexpr std::uint8_t kXon = 17;
constexpr std::uint8_t kXoff = 19;

// A blocked send wakes this often even without events, because a serial
// line's carrier detect going off does not wake poll.
constexpr int kWaitTickMs = 250;

bool IsSocket(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

void PosixLine::Attach(int read_fd, int write_fd) {
  read_fd_ = read_fd;
  write_fd_ = write_fd;
  read_is_socket_ = IsSocket(read_fd);
  write_is_socket_ = IsSocket(write_fd);
  input_.clear();
  paused_ = lost_ = hung_up_ = false;
}

void PosixLine::Detach() {
  read_fd_ = write_fd_ = -1;
  read_is_socket_ = write_is_socket_ = false;
  input_.clear();
  paused_ = lost_ = hung_up_ = false;
}

void PosixLine::MakeRaw(termios& mode) {
  mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                    IXON | IXOFF | IXANY | IMAXBEL);
#ifdef IUCLC
  mode.c_iflag &= ~IUCLC;
#endif
  mode.c_oflag &= ~OPOST;
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag |= CREAD;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}

void PosixLine::TakeTyped(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == kXoff) {
      paused_ = true;
    } else if (bytes[i] == kXon) {
      paused_ = false;
    } else if (input_.size() < kInputLimit) {
      input_.push_back(bytes[i]);
    }
  }
}

void PosixLine::Pump(bool drop_overflow) {
  if (!IsOpen() || lost_ || hung_up_) return;
  unsigned char buffer[4096];
  for (;;) {
    std::size_t room = sizeof buffer;
    if (!drop_overflow) {
      if (input_.size() >= kInputLimit) return;
      room = std::min(room, kInputLimit - input_.size());
    }
    // The descriptor may be shared with the board and with transfer programs,
    // so it stays blocking. A socket is asked not to block on this one call;
    // anything else is read only after poll says bytes are there.
    bool hang_up_seen = false;
    ssize_t got;
    if (read_is_socket_) {
      got = recv(read_fd_, buffer, room, MSG_DONTWAIT);
    } else {
      pollfd ready{read_fd_, POLLIN, 0};
      const int count = poll(&ready, 1, 0);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return;
      if (ready.revents & POLLNVAL) {
        lost_ = true;
        return;
      }
      hang_up_seen = (ready.revents & (POLLHUP | POLLERR)) != 0;
      got = read(read_fd_, buffer, room);
    }
    if (got > 0) {
      ReceiveRaw(buffer, static_cast<std::size_t>(got));
      // A terminal or a pipe hands over all it holds at once, so a short read
      // with no hang-up in sight leaves nothing to poll for. A socket learns
      // of a hang-up only from the next read, so it is read until EAGAIN.
      if (!read_is_socket_ && static_cast<std::size_t>(got) < room &&
          !hang_up_seen) {
        return;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (hang_up_seen) lost_ = true;
      return;
    }
    // End of input, EIO from a hung-up terminal, ECONNRESET ...
    lost_ = true;
    return;
  }
}

void PosixLine::Refresh(bool drop_overflow) {
  Pump(drop_overflow);
  if (IsOpen() && !lost_ && !hung_up_ && CarrierDetectOff()) lost_ = true;
}

void PosixLine::WaitForLine(bool want_write) {
  pollfd fds[2] = {{read_fd_, POLLIN, 0}, {write_fd_, POLLOUT, 0}};
  int count = 1;
  pollfd* out = &fds[0];
  if (want_write) {
    if (write_fd_ == read_fd_) {
      fds[0].events |= POLLOUT;
    } else {
      out = &fds[1];
      count = 2;
    }
  }
  if (poll(fds, count, kWaitTickMs) <= 0) return;
  // A hang-up on the input side shows up when it is read; only an output
  // descriptor of its own needs looking at here.
  if (want_write && out->revents & (POLLERR | POLLHUP | POLLNVAL) &&
      write_fd_ != read_fd_) {
    lost_ = true;
  }
}

void PosixLine::WaitForXon(bool hold_begins) {
  // The watch may end the call from inside; the flag must not outlive that.
  struct Holding {
    bool& flag;
    explicit Holding(bool& f) : flag(f) { flag = true; }
    ~Holding() { flag = false; }
  } holding(send_held_);
  if (!WaitThroughPauseWatch(hold_begins)) WaitForLine(false);
}

long PosixLine::WriteSome(const char* bytes, std::size_t count) {
  if (write_is_socket_) {
    return send(write_fd_, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  // Non-blocking only for the moment of the write: a transfer program later
  // gets this same open file as its standard output and expects it blocking.
  int flags = fcntl(write_fd_, F_GETFL);
  if (flags < 0) return -1;
  bool toggle = (flags & O_NONBLOCK) == 0;
  if (toggle) fcntl(write_fd_, F_SETFL, flags | O_NONBLOCK);
  ssize_t written = write(write_fd_, bytes, count);
  int error = errno;
  if (toggle) fcntl(write_fd_, F_SETFL, flags);
  errno = error;
  return written;
}

void PosixLine::Flush() {
  if (!IsOpen() || hung_up_) return;
  Refresh(true);
  input_.clear();
}

bool PosixLine::DataReady() {
  if (!IsOpen() || hung_up_) return false;
  // Bytes taken in earlier answer the question without a system call; the
  // input loop asks this for every key, and NoCarrier looks at the kernel on
  // every pass anyway.
  if (!lost_ && !input_.empty()) return true;
  Refresh(false);
  if (lost_) {
    ReportCarrierLost();
    return false;
  }
  return !input_.empty();
}

std::uint8_t PosixLine::GetByte() {
  if (!DataReady()) return 0;
  std::uint8_t byte = input_.front();
  input_.pop_front();
  return byte;
}

void PosixLine::Send(std::string_view bytes) {
  if (!IsOpen() || hung_up_) return;
  std::size_t sent = 0;
  bool hold_begins = true;
  while (sent < bytes.size()) {
    // Reading on every round is what lets an XOFF stop us in mid-send.
    Refresh(true);
    if (lost_) break;
    if (paused_) {
      if (DropsHeldOutput()) break;
      WaitForXon(hold_begins);
      hold_begins = false;
      continue;
    }
    hold_begins = true;
    long written = WriteSome(bytes.data() + sent, bytes.size() - sent);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
    } else if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitForLine(true);
    } else if (errno != EINTR) {
      lost_ = true;  // EPIPE, ECONNRESET, EIO ...
    }
  }
  if (lost_) ReportCarrierLost();
}

bool PosixLine::NoCarrier() {
  if (!IsOpen()) return false;
  if (hung_up_) return true;
  Refresh(false);
  return lost_;
}

bool PosixLine::CarrierGoneWithoutReading() {
  if (!IsOpen()) return false;
  if (hung_up_ || lost_) return true;
  // POLLRDHUP asks a socket whether the far end has closed; other descriptors
  // report a hang-up (POLLHUP, POLLERR) whatever is asked. Neither needs a
  // read, so waiting input stays where it is.
  const short read_asks = read_is_socket_ ? POLLRDHUP : 0;
  const short write_asks = write_is_socket_ ? POLLRDHUP : 0;
  pollfd ends[2] = {{read_fd_, read_asks, 0}, {write_fd_, write_asks, 0}};
  const int count = write_fd_ == read_fd_ ? 1 : 2;
  int ready;
  do {
    ready = poll(ends, count, 0);
  } while (ready < 0 && errno == EINTR);
  constexpr short kGone = POLLRDHUP | POLLHUP | POLLERR | POLLNVAL;
  for (int i = 0; i < count && ready > 0; ++i) {
    if (ends[i].revents & kGone) lost_ = true;
  }
  if (!lost_ && CarrierDetectOff()) lost_ = true;
  return lost_;
}

}  // namespace telvo
