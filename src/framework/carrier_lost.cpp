/*
 * Ends a call whose carrier dropped: it shows the sysop a notice when the local display is on,
 * then exits silently. WatchForCarrierLoss arms the line to call it.
 */
#include "framework/carrier_lost.h"

#include "framework/callers_pause.h"
#include "framework/exit_door.h"
#include "lowlevel/colour_attribute.h"
#include "screen/clear_screen.h"

namespace telvo {

void CarrierLost(Door& door) {
  // Comes first, so that nothing the exit sends waits on a caller's XOFF.
  StopWaitingForXon(door);
  if (door.display.LocalDisplayOn()) {
    std::int16_t background = 0;
    ClearScreen(door.display, background);
    Console& console = door.console();
    console.MoveCursor(10, 20);
    console.SetAttribute(ColourAttribute(12, 0));
    console.Write("Carrier lost ...");
    console.SetAttribute(ColourAttribute(11, 0));
    console.Write(" Loading " + door.BbsName + "\r\n");
  }
  ExitDoor(door, DoorExit::kSilent);
}

void WatchForCarrierLoss(Door& door) {
  if (Line* line = door.line().get()) {
    line->ArmCarrierWatch([&door] { CarrierLost(door); });
  }
}

}  // namespace telvo
