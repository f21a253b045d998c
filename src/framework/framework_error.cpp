/*
 * Shows a failure on the local console and ends the call. Run-time errors go on to the error
 * reporter. An unreadable drop file, or a communications type the door does not support, ends by
 * throwing DoorEnd with status 0.
 */
#include "framework/framework_error.h"

#include "errors/door_end.h"
#include "lowlevel/colour_attribute.h"
#include "lowlevel/delay.h"
#include "screen/big_text.h"
#include "screen/error_reporter.h"

namespace telvo {

void HandleRunTimeError(Door& door, const RunTimeError& error) {
  Console& console = door.console();
  // Only errors trapped inside the framework get the big ERROR! screen. The console is made
  // visible and its screen reset before the text is drawn.
  if (error.trap() == ErrorTrap::kFramework) {
    door.caller.LocalDisplay = -1;
    console.SetVisible(true);
    console.SetAttribute(ColourAttribute(7, 0));
    console.Write("\x1b[0m\x1b[2J\x1b[H");
    DrawBigText(console, "ERROR!", "", 8, 15, ColourAttribute(12, 0));
    console.MoveCursor(17, 1);
    PauseSeconds(door.clock(), console, 5);
  }
  // Every trap's error reaches the reporter, after the big screen for the framework's own errors.
  ReportError(door.display, error.number(), error.location(), error.detail());
}

void HandleUnreadableDropFile(Door& door, const DropFileTooShort& failure) {
  Console& console = door.console();
  console.Bell();
  // A negative colour leaves the console's current attribute as it is.
  if (failure.colour >= 0)
    console.SetAttribute(ColourAttribute(failure.colour, 0));
  console.Write("\r\nError reading " + failure.path);
  // The length of the pause comes from the failure and is narrowed to 16 bits for PauseSeconds.
  PauseSeconds(door.clock(), console,
               static_cast<std::int16_t>(failure.pause_seconds));
  throw DoorEnd{0};
}

void HandleUnsupportedCommType(Door& door, const UnsupportedCommType& failure) {
  Console& console = door.console();
  console.Bell();
  console.Write(
      "\r\nConfiguration error!  The drop file names the communications "
      "type \"" +
      failure.comm_type + "\".\r\nThis door supports the types " +
      failure.supported + ".\r\n");
  DelaySeconds(door.clock(), 2);
  throw DoorEnd{0};
}

}  // namespace telvo
