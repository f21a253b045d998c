#include "framework/detect_ansi.h"

namespace telvo {
namespace {

constexpr std::int64_t kAnswerLimitMillis = 2000;

// Reads what the terminal sends until its cursor report is complete or the
// time is up. True when the report began ("[" arrived).
bool AwaitCursorReport(Line& line, Clock& clock) {
  const std::int64_t deadline = clock.SteadyMillis() + kAnswerLimitMillis;
  bool bracket = false;
  for (;;) {
    while (line.DataReady()) {
      std::uint8_t byte = line.GetByte();
      if (!bracket) {
        bracket = byte == '[';
      } else if (byte == 'R') {
        return true;
      }
    }
    std::int64_t left = deadline - clock.SteadyMillis();
    if (left <= 0 || line.NoCarrier()) return bracket;
    pollfd input{line.InputFd(), POLLIN, 0};
    if (input.fd < 0) return bracket;
    clock.Wait({&input, 1}, Clock::Millis(left));
  }
}

}  // namespace

void DetectAnsi(Door& door) {
  CallerInfo& caller = door.caller;
  if (!caller.IsRemote()) {
    caller.HasAnsi = -1;
    return;
  }
  if (!door.line()) return;  // a remote call with no port: nobody to ask
  Line& line = *door.line();
  line.Flush();
  line.Send(" ");
  line.Send("\x1b[6n");
  if (AwaitCursorReport(line, door.clock())) {
    caller.HasAnsi = -1;
    // Whatever came with the report is part of the answer, not input.
    line.Flush();
  }
}

}  // namespace telvo
