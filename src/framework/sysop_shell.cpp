#include "framework/sysop_shell.h"

#include "framework/call_end_watch.h"
#include "framework/carrier_lost.h"
#include "framework/clock_seconds.h"
#include "framework/sysop_keys.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"

namespace telvo {

void SysopShell(Door& door) {
  Console& console = door.console();
  const int terminal = console.TerminalFd();
  // No local terminal means no sysop at the machine: nothing to hand over.
  if (terminal < 0) return;

  Display& display = door.display;
  NewLines(display, 1);
  PrintMarkup(display, "Sysop has exited to DOS ...",
              MarkupOptions{.fg = 12, .newline = true});
  NewLines(display, 1);

  // The shell starts on a blank terminal in its own modes; the door does not
  // read the line meanwhile, so the caller's bytes wait there.
  BlankLocalScreen(console);
  console.Suspend();
  const int status =
      door.platform.programs.RunShell(terminal, WatchForStopRequest(door));
  console.Resume();
  if (status == kProgramAbandoned) CarrierLost(door);

  BlankLocalScreen(console);
  door.LastKeyTime = ClockSeconds(door.call_clock());
  std::int16_t bg = 0;
  ClearScreen(display, bg);
  NewLines(display, 2);
  PrintMarkup(display, "I'm back. Thanks for waiting!",
              MarkupOptions{.fg = 11, .newline = true, .centre = true});
  NewLines(display, 1);
  PrintMarkup(display, "Press ENTER to continue",
              MarkupOptions{.fg = 11, .newline = true, .centre = true});
}

}  // namespace telvo
