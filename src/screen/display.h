#pragma once
// The output side of one call: where text goes (the caller's line and the local
// console) and the shared output cursor. Every screen procedure works on a
// Display; the framework's Door owns it.

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/caller_info.h"
#include "lowlevel/call_clock.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line.h"

namespace telvo {

inline constexpr std::string_view kCrLf = "\r\n";

struct Display {
  Display(CallerInfo& caller, Console& console, Clock& clock)
      : caller(caller), console(console), clock(clock), call_clock(clock) {}

  CallerInfo& caller;
  Console& console;
  // The wall clock, for what is shown; the call's clock, for every span.
  Clock& clock;
  CallClock call_clock;
  // The caller's line, owned here for the whole call: a remote call opens
  // it, a local call never has one.
  CallerLine line;

  std::int16_t CurRow = 1;  // 1..23
  std::int16_t CurCol = 1;  // 1..80
  // The last input; after a lone CR the line advance adds no extra line.
  std::string InputText;

  // Minute of the day on the call's clock when the door started: the base of
  // the time left.
  std::int16_t DoorStartMinute = 0;
  // The status rows' own state: whether the sysop's help bar covers them, and
  // the minute figures of the last time computation.
  std::int16_t HelpShown = 0;
  std::int16_t NowMinute = 0;
  std::int16_t MinutesInDoor = 0;

  // The caller's line when the call is remote and has one; a local call
  // never touches the port.
  Line* RemoteLine() const { return caller.IsRemote() ? line.get() : nullptr; }
  // Sends to the caller unless the call is local.
  void SendToCaller(std::string_view bytes) {
    if (Line* remote = RemoteLine()) remote->Send(bytes);
  }
  // Shows on the local screen while the local display is on.
  bool LocalDisplayOn() const { return caller.LocalDisplay == -1; }
};

}  // namespace telvo
