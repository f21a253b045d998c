#pragma once
// What every caller's line on Linux does the same way, whatever the descriptor
// behind it: a receive buffer filled without blocking, XON/XOFF taken out of
// the input and obeyed on output, sends that finish or find the carrier gone,
// and one notion of a hang-up. SerialLine and FdLine only add how the line is
// taken over, given back and hung up.

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/line.h"

namespace telvo {

class PosixLine : public Line {
 public:
  void Flush() override;
  bool DataReady() override;
  std::uint8_t GetByte() override;
  void Send(std::string_view bytes) override;
  bool NoCarrier() override;
  bool CarrierGoneWithoutReading() override;

  int InputFd() const override { return read_fd_; }
  int ChildInputFd() const override { return read_fd_; }
  int ChildOutputFd() const override { return write_fd_; }

  // Bytes kept waiting at most; beyond it a reader leaves input in the kernel
  // (so the kernel's flow control applies) and a sender drops it.
  static constexpr std::size_t kInputLimit = 64 * 1024;

 protected:
  // Starts serving the descriptors; they must stay open until Detach.
  void Attach(int read_fd, int write_fd);
  // Stops serving them and forgets every byte and state of the session.
  void Detach();
  bool IsOpen() const { return read_fd_ >= 0; }
  // The door hung up itself: from now on nothing is read or sent, silently,
  // and NoCarrier is true.
  void MarkHungUp() { hung_up_ = true; }
  bool HungUp() const { return hung_up_; }
  // True while a send waits for the caller's XON.
  bool SendHeld() const { return send_held_; }

  // True when the device itself reports the carrier off (DCD on a serial
  // line). Descriptors without carrier detect only ever lose it by hanging up.
  virtual bool CarrierDetectOff() { return false; }

  // Raw mode as the door needs it: no echo, no signals, no CR/LF or other
  // translation, all 8 bits of every byte, no flow control by the kernel on
  // input (XON/XOFF are ours), reads that return as soon as a byte is there.
  // The speed and the character format are left as they are.
  static void MakeRaw(termios& mode);

  // Every byte read from the descriptor passes through here. By default they
  // are all the caller's own; a line that speaks a protocol on the wire
  // decodes it first and hands the caller's bytes on to TakeTyped.
  virtual void ReceiveRaw(const unsigned char* bytes, std::size_t count) {
    TakeTyped(bytes, count);
  }
  // The caller's bytes: XON and XOFF pause and resume our output, the rest
  // waits as input.
  void TakeTyped(const unsigned char* bytes, std::size_t count);

 private:
  // Reads what is waiting into the buffer without blocking and notices a
  // hang-up. With drop_overflow, input past kInputLimit is read and dropped.
  void Pump(bool drop_overflow);
  // Pump plus the device's own carrier detect.
  void Refresh(bool drop_overflow);
  // Blocks (bounded, so carrier detect is rechecked) until input arrives or,
  // with want_write, the line can take output.
  void WaitForLine(bool want_write);
  // One wait of a send that the caller's XOFF holds back.
  void WaitForXon(bool hold_begins);
  long WriteSome(const char* bytes, std::size_t count);

  int read_fd_ = -1;
  int write_fd_ = -1;
  bool read_is_socket_ = false;
  bool write_is_socket_ = false;
  std::deque<std::uint8_t> input_;
  bool paused_ = false;   // the caller sent XOFF
  bool lost_ = false;     // the carrier went away
  bool hung_up_ = false;  // we hung up ourselves
  bool send_held_ = false;
};

}  // namespace telvo
