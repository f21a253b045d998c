#include "framework/exit_door.h"

#include <cmath>

#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "errors/door_end.h"
#include "errors/run_time_error.h"
#include "framework/callers_pause.h"
#include "framework/drop_file_dispatch.h"
#include "lowlevel/delay.h"
#include "screen/error_log.h"
#include "screen/markup.h"
#include "screen/time_figures.h"

namespace telvo {
namespace {

// The column that centres a text of this length on a non-ANSI screen: the
// half is rounded to the even neighbour, as the door always did.
std::string CentringBlanks(std::size_t length) {
  if (length > 78) length = 78;
  double column = std::nearbyint((80.0 - static_cast<double>(length)) / 2.0);
  return std::string(static_cast<std::size_t>(column), ' ');
}

void SayGoodbye(Door& door) {
  Display& display = door.display;
  const std::string& door_name = door.caller.DoorName;
  const bool ansi = door.caller.HasAnsi == -1;

  NewLines(display, 1);
  std::string thanks = "Thank you for using ^" + door_name + "^";
  if (!ansi)
    thanks =
        CentringBlanks(("Thank YOU FOR USING " + door_name).size()) + thanks;
  PrintMarkup(display, thanks, {.fg = 14, .newline = true, .centre = ansi});

  NewLines(display, 1);
  const std::string bbs = Trim(door.BbsName);
  std::string wait = "Please wait while |" + bbs + "| reloads.";
  if (!ansi)
    wait = CentringBlanks(("PLEASE WAIT WHILE " + bbs + " RELOADS.").size()) +
           wait;
  PrintMarkup(display, wait, {.fg = 11, .centre = ansi});
  PrintMarkup(display, std::string_view(" "), {.fg = 15, .newline = true});
}

// Without a drop file read at start-up there is nothing to give back.
void WriteBackOrComplain(Door& door) {
  if (WriteDropFileBack(door)) return;
  door.console().Bell();
  door.console().Write("Error writing System File!!");
  DelaySeconds(door.clock(), 4);
}

// Tells the modem to hang up: DTR down for two seconds, then off hook.
void HangUp(Door& door) {
  Line& line = *door.line();
  Clock& clock = door.clock();
  line.DisarmCarrierWatch();
  DelaySeconds(clock, 2);
  line.SetDtr(false);
  DelaySeconds(clock, 2);
  line.SetDtr(true);
  DelaySeconds(clock, 2);
  line.Send(std::string("ATH1") + std::string(kCrLf));
  DelaySeconds(clock, 2);
}

void SayLoggedOff(Door& door) {
  Display& display = door.display;
  NewLines(display, 1);
  PrintMarkup(display, "Minutes Used:" + SignedNumberText(door.caller.TimeUsed),
              MarkupOptions{.fg = 11, .newline = true});
  NewLines(display, 1);
  PrintMarkup(display, "Thanks for calling, " + door.caller.FirstName + "!",
              MarkupOptions{.fg = 10, .newline = true});
}

}  // namespace

void ExitDoor(Door& door, DoorExit how) {
  UnderTrap(ErrorTrap::kFramework, [&] {
    StopWaitingForXon(door);
    if (how == DoorExit::kBackToBoard) SayGoodbye(door);
    if (how == DoorExit::kLogOff) door.caller.LogOffRequested = 1;

    // The board gets the minutes as they stand now: the status line's last
    // figures may be from before a long transfer, or never refreshed at all
    // while the local display is off.
    ComputeTimeFigures(door.display);
    WriteBackOrComplain(door);

    int status = 0;
    if (door.caller.LogOffRequested == 1) {
      status = kExitLoggedOff;
      SayLoggedOff(door);
      if (door.caller.IsRemote() && door.line()) HangUp(door);
    }
    if (door.PendingError != 0) {
      AppendErrorLog(ErrorLogLine(ErrorLogForm::kPendingAtExit,
                                  door.PendingError, door.PendingErrorLocation,
                                  door.clock().Now()));
    }
    door.ReleaseLine();
    throw DoorEnd{status};
  });
  throw DoorEnd{0};  // not reached: the block above always ends the call
}

}  // namespace telvo
