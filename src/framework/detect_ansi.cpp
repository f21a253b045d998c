#include "framework/detect_ansi.h"

#include "framework/character_set_probe.h"

namespace telvo {

void DetectAnsi(Door& door) {
  CallerInfo& caller = door.caller;
  if (!caller.IsRemote()) {
    caller.HasAnsi = -1;
    return;
  }
  if (!door.line()) return;  // a remote call with no port: nobody to ask
  // A BBSDEV.DRP says whether the terminal speaks ANSI; only a yes is checked.
  if (caller.DropFileType == kBbsdevDrp && caller.HasAnsi == 0) {
    door.UseCharacterSet(ChooseCharacterSet(door, false, 0));
    return;
  }
  Line& line = *door.line();
  Clock& clock = door.clock();
  // Both questions share the one limit, so a terminal that answers only the
  // first still delays the call by no more than 2 seconds.
  const std::int64_t deadline = clock.SteadyMillis() + kAnswerLimitMillis;
  line.Flush();
  line.Send(" ");
  line.Send("\x1b[6n");
  const bool answered = AwaitCursorReport(line, clock, deadline).has_value();
  if (answered) {
    caller.HasAnsi = -1;
    // Whatever came with the report is part of the answer, not input.
    line.Flush();
  }
  door.UseCharacterSet(ChooseCharacterSet(door, answered, deadline));
}

}  // namespace telvo
