#pragma once
// The caller's line: the operations the door performs on its serial port,
// whatever the line really is (a serial device, stdio, an inherited socket).
//
// Carrier loss is noticed both when polled (NoCarrier) and inside any receive
// or send; in the latter case the line calls the carrier watch once, if one is
// armed. The watch is expected not to return (the door ends the call), but a
// line stays safe if it does: it then behaves as a line without carrier.

#include <cstdint>
#include <functional>
#include <string_view>

namespace telvo {

class Line {
 public:
  using CarrierWatch = std::function<void()>;
  // hold_begins is true on the first call for a send newly held back.
  using PauseWatch = std::function<void(bool hold_begins)>;

  virtual ~Line() = default;

  // Takes the line over: raw mode on a terminal, DTR and RTS up. Speed and
  // character format stay as the board left them.
  virtual void Open() = 0;
  // Gives the line back as it was found; never hangs up.
  virtual void Close() = 0;
  // Discards every received byte that is waiting.
  virtual void Flush() = 0;
  // True when a received byte is waiting.
  virtual bool DataReady() = 0;
  // The oldest waiting byte, or 0 when none is waiting.
  virtual std::uint8_t GetByte() = 0;
  // Sends the bytes; on carrier loss the rest is dropped.
  virtual void Send(std::string_view bytes) = 0;
  // True when the carrier is gone; false while the line is closed.
  virtual bool NoCarrier() = 0;
  // The same question asked without reading a byte, for while a child program
  // has the line: a hang-up the far end made known (the connection closed,
  // carrier detect off) shows here, and what the caller sent stays waiting
  // for the program.
  virtual bool CarrierGoneWithoutReading() = 0;
  // false hangs up (DTR low, or the connection shut down); true raises DTR.
  virtual void SetDtr(bool raised) = 0;
  // Whether the idle port reset should close and reopen the line now. Only a
  // serial device gains from it (its modem or driver may have lost track of
  // an idle line), and not while the caller's XOFF holds a send back, which
  // the reopen would forget. Any other line would only go back to the
  // board's terminal modes for the wait, echoing and mangling the caller's
  // keys.
  virtual bool ReopensWhenIdle() const = 0;

  // The descriptor to poll for incoming bytes, or -1 while closed.
  virtual int InputFd() const = 0;
  // The descriptors a child program gets as its standard input and output.
  virtual int ChildInputFd() const = 0;
  virtual int ChildOutputFd() const = 0;

  void ArmCarrierWatch(CarrierWatch watch) { watch_ = std::move(watch); }
  void DisarmCarrierWatch() { watch_ = nullptr; }
  bool CarrierWatchArmed() const { return static_cast<bool>(watch_); }

  // Virtual, like DropHeldOutput, so that a layer over a line can hand them
  // to the line underneath, which is the one that holds output back.
  virtual void ArmPauseWatch(PauseWatch watch) {
    pause_watch_ = std::move(watch);
  }
  virtual bool PauseWatchArmed() const {
    return static_cast<bool>(pause_watch_);
  }
  // The call is ending: from now on output that the caller's XOFF holds back
  // is dropped instead of waited for, so a paused caller never holds the
  // node. Output that is not held back still goes out.
  virtual void DropHeldOutput() { drop_held_output_ = true; }
  virtual bool DropsHeldOutput() const { return drop_held_output_; }

 protected:
  // Called by implementations when a receive or send finds the carrier gone.
  void ReportCarrierLost() {
    if (!watch_) return;
    CarrierWatch watch = std::move(watch_);
    watch_ = nullptr;
    watch();
  }

  // Waits a little for XON (or any input) through the pause watch; false when
  // none is armed and the line must wait by itself.
  bool WaitThroughPauseWatch(bool hold_begins) {
    if (!pause_watch_) return false;
    pause_watch_(hold_begins);
    return true;
  }

 private:
  CarrierWatch watch_;
  PauseWatch pause_watch_;
  bool drop_held_output_ = false;
};

}  // namespace telvo
