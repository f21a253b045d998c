#pragma once
// The caller's line on a terminal device: a serial port with a modem
// (/dev/ttyS0, /dev/ttyUSB0) or a pty that stands in for one. The door opens
// the device itself, drives it through termios and the modem-control lines, and
// gives it back with DTR up so the caller returns to the board still connected.

#include <termios.h>

#include <string>

#include "platform/posix_line.h"

namespace telvo {

class SerialLine : public PosixLine {
 public:
  explicit SerialLine(std::string device);
  ~SerialLine() override;

  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  // Throws RunTimeError when the device cannot be opened or set up.
  void Open() override;
  void Close() override;
  // With modem lines, DTR itself; on a device without them (a pty) the speed
  // goes to 0 as termios hangs up, and the line counts as hung up.
  void SetDtr(bool raised) override;
  bool ReopensWhenIdle() const override { return !SendHeld(); }

  const std::string& device() const { return device_; }

 protected:
  bool CarrierDetectOff() override;

 private:
  std::string device_;
  int fd_ = -1;
  bool is_terminal_ = false;
  termios found_mode_{};
  bool has_modem_lines_ = false;
  int found_modem_lines_ = 0;
  bool dropped_by_speed_ = false;
  speed_t speed_before_drop_ = B0;
};

}  // namespace telvo
