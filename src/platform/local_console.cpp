#include "platform/local_console.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace telvo {
namespace {

constexpr std::size_t kReadChunk = 256;
constexpr int kMaxReadsPerCall = 16;
constexpr int kWriteStallMillis = 1000;

// Sets terminal modes even from a background process group, where the kernel
// would otherwise stop the whole door with SIGTTOU.
void SetModes(int fd, const termios& modes) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetattr(fd, TCSANOW, &modes);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

LocalConsole::LocalConsole(int terminal_fd, Clock& clock)
    : clock_(clock), fd_(terminal_fd) {
  if (fd_ < 0) return;
  have_modes_ = tcgetattr(fd_, &saved_modes_) == 0;
  TakeOver();
}

LocalConsole::~LocalConsole() {
  if (fd_ < 0) return;
  if (!suspended_) GiveBack();
  close(fd_);
}

void LocalConsole::TakeOver() {
  if (have_modes_) {
    termios raw = saved_modes_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                     IXON | IXOFF);
    // No output processing: the renderer sends exactly the bytes it means.
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    SetModes(fd_, raw);
  }
  renderer_.TakeOver(model_, visible_, out_);
  Flush();
}

void LocalConsole::GiveBack() {
  renderer_.GiveBack(model_, out_);
  Flush();
  if (have_modes_) SetModes(fd_, saved_modes_);
}

void LocalConsole::Write(std::string_view bytes) {
  model_.Write(bytes);
  Render();
}

void LocalConsole::PutGlyphs(int row, int col, std::string_view bytes,
                             Attribute attr) {
  model_.PutGlyphs(row, col, bytes, attr);
  Render();
}

void LocalConsole::MoveCursor(int row, int col) {
  model_.MoveCursor(row, col);
  Render();
}

void LocalConsole::SetAttribute(Attribute attr) {
  // Nothing to show yet: every drawn cell carries its own colour.
  model_.SetAttribute(attr);
}

void LocalConsole::ShowCursor(bool visible) {
  model_.SetCursorVisible(visible);
  Render();
}

void LocalConsole::Bell() {
  model_.RingBell();
  Render();
}

void LocalConsole::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (Showing()) Repaint();
}

void LocalConsole::Suspend() {
  if (fd_ < 0 || suspended_) return;
  GiveBack();
  suspended_ = true;
}

void LocalConsole::Resume() {
  if (fd_ < 0 || !suspended_) return;
  suspended_ = false;
  // The shell has drawn over the screen: take the modes again and redraw.
  TakeOver();
}

void LocalConsole::Repaint() {
  renderer_.Repaint(model_, visible_, out_);
  Flush();
}

void LocalConsole::Render() {
  if (fd_ < 0 || suspended_) {
    renderer_.Discard(model_);
    return;
  }
  renderer_.Render(model_, visible_, out_);
  Flush();
}

void LocalConsole::Flush() {
  if (output_gone_) out_.clear();
  std::size_t done = 0;
  while (done < out_.size()) {
    const ssize_t n = write(fd_, out_.data() + done, out_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A descriptor someone made non-blocking: wait a while for room, but
      // never hang the call on a terminal that does not drain.
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kWriteStallMillis) > 0) continue;
      break;
    }
    // The terminal is gone (EIO after a hang-up): the model carries on alone.
    output_gone_ = true;
    break;
  }
  out_.clear();
}

void LocalConsole::ReadKeyboard() {
  for (int i = 0; i < kMaxReadsPerCall && KeyFd() >= 0; ++i) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (p.revents & POLLNVAL) {
      keyboard_gone_ = true;
      return;
    }
    char buffer[kReadChunk];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      keys_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)),
                 clock_.SteadyMillis());
      if (static_cast<std::size_t>(n) < sizeof buffer) return;
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input or EIO: the keyboard is gone for good, and nothing more is
    // read from it (no endless stream of empty keys).
    keyboard_gone_ = true;
    return;
  }
}

std::string LocalConsole::ReadKey() {
  if (!suspended_) ReadKeyboard();
  return keys_.NextKey(clock_.SteadyMillis());
}

int LocalConsole::KeyFd() const {
  return fd_ >= 0 && !keyboard_gone_ && !suspended_ ? fd_ : -1;
}

int LocalConsole::KeyDeadlineMillis() const {
  // Keys decoded from an earlier read are ready now, without new input.
  if (keys_.HasKey()) return 0;
  const std::int64_t deadline = keys_.PendingDeadline();
  if (deadline < 0) return -1;
  return static_cast<int>(
      std::max<std::int64_t>(0, deadline - clock_.SteadyMillis()));
}

}  // namespace telvo
