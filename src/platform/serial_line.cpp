#include "platform/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "errors/run_time_error.h"

namespace telvo {
namespace {

// Devices without modem-control lines (ptys) refuse these ioctls with ENOTTY
// or EINVAL; for them the request has nothing to act on, so errors are ignored.
void ModemLines(int fd, unsigned long request, int lines) {
  ioctl(fd, request, &lines);
}

}  // namespace

SerialLine::SerialLine(std::string device) : device_(std::move(device)) {}

SerialLine::~SerialLine() { Close(); }

void SerialLine::Open() {
  if (IsOpen()) return;
  // O_NONBLOCK so that a modem port without carrier and without CLOCAL does
  // not hold the open.
  int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    throw RunTimeError(ErrorNumberForErrno(error),
                       "Cannot open the caller's line " + device_ + ": " +
                           std::strerror(error));
  }
  is_terminal_ = tcgetattr(fd, &found_mode_) == 0;
  if (is_terminal_) {
    termios raw = found_mode_;
    MakeRaw(raw);
    // The board's caller must survive our close; RTS/CTS is done by the
    // driver, XON/XOFF by us.
    raw.c_cflag &= ~HUPCL;
    raw.c_cflag |= CRTSCTS;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
      int error = errno;
      close(fd);
      throw RunTimeError(ErrorNumberForErrno(error),
                         "Cannot set up the caller's line " + device_ + ": " +
                             std::strerror(error));
    }
  }
  found_modem_lines_ = 0;
  has_modem_lines_ = ioctl(fd, TIOCMGET, &found_modem_lines_) == 0;
  ModemLines(fd, TIOCMBIS, TIOCM_DTR | TIOCM_RTS);
  // Transfer programs get this open file as stdin and stdout and expect it
  // blocking; PosixLine never relies on O_NONBLOCK.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  dropped_by_speed_ = false;
  Attach(fd, fd);
}

void SerialLine::Close() {
  if (!IsOpen()) return;
  if (is_terminal_) {
    // As found, except that the close that follows must not hang up.
    termios restored = found_mode_;
    restored.c_cflag &= ~HUPCL;
    tcsetattr(fd_, TCSANOW, &restored);
  }
  if (has_modem_lines_) {
    ModemLines(fd_, TIOCMBIS, TIOCM_DTR);
    ModemLines(fd_, (found_modem_lines_ & TIOCM_RTS) ? TIOCMBIS : TIOCMBIC,
               TIOCM_RTS);
  }
  Detach();
  close(fd_);
  fd_ = -1;
}

void SerialLine::SetDtr(bool raised) {
  if (!IsOpen()) return;
  if (raised) {
    if (dropped_by_speed_) {
      termios mode;
      if (tcgetattr(fd_, &mode) == 0) {
        cfsetospeed(&mode, speed_before_drop_);
        tcsetattr(fd_, TCSANOW, &mode);
      }
      dropped_by_speed_ = false;
    }
    ModemLines(fd_, TIOCMBIS, TIOCM_DTR);
    return;
  }
  if (has_modem_lines_) {
    // The modem hangs up and its carrier detect going off tells us so.
    ModemLines(fd_, TIOCMBIC, TIOCM_DTR);
    return;
  }
  termios mode;
  if (is_terminal_ && !dropped_by_speed_ && tcgetattr(fd_, &mode) == 0) {
    speed_t speed = cfgetospeed(&mode);
    cfsetospeed(&mode, B0);
    if (tcsetattr(fd_, TCSANOW, &mode) == 0) {
      speed_before_drop_ = speed;
      dropped_by_speed_ = true;
    }
  }
  // Nothing on such a device reports the hang-up back, so remember it here.
  MarkHungUp();
}

bool SerialLine::CarrierDetectOff() {
  if (!has_modem_lines_) return false;
  int lines = 0;
  // A device that stops answering has hung up, which reading reveals.
  if (ioctl(fd_, TIOCMGET, &lines) != 0) return false;
  return (lines & TIOCM_CD) == 0;
}

}  // namespace telvo
