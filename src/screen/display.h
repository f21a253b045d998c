#pragma once
// The output side of one call: where text goes (the caller's line and the local
// console) and the shared output cursor. Every screen procedure works on a
// Display; the framework's Door owns it.

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/caller_info.h"
#include "lowlevel/call_clock.h"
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
  // The caller's line once a remote call has opened it; null for a local call.
  Line* line = nullptr;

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

  // Sends to the caller unless the call is local.
  void SendToCaller(std::string_view bytes) {
    if (caller.LocalMode == 0 && line != nullptr) line->Send(bytes);
  }
  // Shows on the local screen while the local display is on.
  bool LocalDisplayOn() const { return caller.LocalDisplay == -1; }
};

}  // namespace telvo
