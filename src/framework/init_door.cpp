/*
 * Starts a call: checks the system version, starts the call clock, reads the configuration file
 * and the drop file it names, and fills in the caller record. For a remote call it also takes over
 * the caller's line. Order matters: ReadFrameworkLines sets DropFilePath before FamilyOfPath
 * classifies it, and CompleteCallerRecord needs the fields ReadDropFile fills. A missing
 * configuration path or an unrecognised drop file shows a local message and throws DoorEnd with
 * status 0. All steps run under the framework error trap.
 */
#include "framework/init_door.h"

#include "dropfiles/bbsdev_drp.h"
#include "dropfiles/door32_sys.h"
#include "dropfiles/drop_file_family.h"
#include "dropfiles/numbers.h"
#include "errors/door_end.h"
#include "errors/run_time_error.h"
#include "framework/callers_pause.h"
#include "framework/carrier_lost.h"
#include "framework/clock_seconds.h"
#include "framework/command_line.h"
#include "framework/drop_file_dispatch.h"
#include "framework/exit_door.h"
#include "lowlevel/colour_attribute.h"
#include "lowlevel/delay.h"
#include "lowlevel/letter_case.h"
#include "lowlevel/os_version.h"
#include "platform/line_ports.h"
#include "screen/big_text.h"
#include "screen/clear_screen.h"
#include "screen/time_figures.h"

namespace telvo {
namespace {

// Messages before the caller's line is open go to the local screen only.
void ClearLocalScreen(Console& console) {
  console.SetAttribute(ColourAttribute(7, 0));
  // Resets attributes, clears the whole screen and homes the cursor, so each message starts at the
  // top-left.
  console.Write("\x1b[0m\x1b[2J\x1b[H");
}

// Returns at once on major version 3 or above; otherwise beeps, explains, waits five seconds and
// leaves through ExitDoor silently.
void RequireSupportedSystem(Door& door) {
  if (SystemVersion().major >= 3) return;
  Console& console = door.console();
  console.Bell();
  ClearLocalScreen(console);
  console.Write("\r\nThis program requires the use of DOS 3.x and above!!");
  console.Bell();
  PauseSeconds(door.clock(), console, 5);
  ExitDoor(door, DoorExit::kSilent);
}

// Draws a big "ERROR!" from row 8, column 20 in attribute 12 on 0, puts the explanation at row 20,
// column 20, waits five seconds and ends the call with status 0.
[[noreturn]] void NoConfigurationFile(Door& door) {
  Console& console = door.console();
  ClearLocalScreen(console);
  console.Bell();
  DrawBigText(console, "ERROR!", "", 8, 20, ColourAttribute(12, 0));
  console.MoveCursor(20, 20);
  console.SetAttribute(ColourAttribute(7, 0));
  console.Write("No Configuration file has been specified!");
  PauseSeconds(door.clock(), console, 5);
  throw DoorEnd{0};
}

// Unlike the other messages this one does not clear the screen first; it waits two seconds and
// ends the call with status 0.
[[noreturn]] void UnknownDropFile(Door& door) {
  Console& console = door.console();
  console.Bell();
  console.Write(
      "\r\nConfiguration error!  You must specify the path to one of the "
      "following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, or GTUSER.BBS\r\n");
  DelaySeconds(door.clock(), 2);
  throw DoorEnd{0};
}

// Only the first occurrence is replaced, and a missing marker leaves text unchanged.
void ReplaceFirst(std::string& text, std::string_view marker,
                  const std::string& value) {
  std::size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

void ReadFrameworkLines(Door& door) {
  ConfigurationFile& configuration = door.configuration;
  // Upper-casing comes before the markers are replaced, so "%pcbdrive%" still matches, and the
  // substituted values keep their own case.
  std::string drop_file = UpperCase(configuration.ReadLine());
  ReplaceFirst(drop_file, "%PCBDRIVE%", door.platform.getenv("PCBDRIVE"));
  ReplaceFirst(drop_file, "%PCBDIR%", door.platform.getenv("PCBDIR"));
  door.caller.DropFilePath = drop_file;
  door.BbsName = configuration.ReadLine();
  door.SysopFirstName = configuration.ReadLine();
  door.SysopLastName = configuration.ReadLine();
  // Only these four lines are read here, so later configuration lines stay unread for whoever
  // reads next.
  door.SysopName = door.SysopFirstName + " " + door.SysopLastName;
}

// GTUSER.BBS carries neither port nor node: two more configuration lines do.
void ReadGtuserLines(Door& door) {
  // The port and node lines come after the four framework lines; each is read only if the
  // configuration has not ended, and a missing or non-positive value falls back to 1. For example,
  // a port line of "0" leaves ComPortName "0" but ComPort 1.
  CallerInfo& caller = door.caller;
  if (!door.configuration.AtEnd()) {
    caller.ComPortName = door.configuration.ReadLine();
    caller.ComPort = ToInt16(caller.ComPortName);
  }
  if (!door.configuration.AtEnd()) {
    caller.NodeNumber = ToInt16(door.configuration.ReadLine());
  }
  if (caller.ComPort <= 0) caller.ComPort = 1;
  if (caller.NodeNumber <= 0) caller.NodeNumber = 1;
}

// A DOOR32.SYS or BBSDEV.DRP names the connection itself, so its descriptor
// chooses the line; a TELVO_COM1 of the sysop's still wins, as for every other
// family.
void TakeHandedDownLine(Door& door) {
  const CallerInfo& caller = door.caller;
  const bool handed_down =
      caller.DropFileType == kDoor32Sys || caller.DropFileType == kBbsdevDrp;
  // Nothing changes when the family is neither of these or a line is already installed.
  if (!handed_down || door.line().Installed()) return;
  if (!door.platform.getenv("TELVO_COM1").empty()) return;
  // The handed-down line is telnet only when CommType says so, and it uses the handle from the
  // drop file and the console's terminal descriptor.
  door.InstallLine(MakeHandedDownLine(caller.CommType == kCommTelnet,
                                      caller.CommHandle,
                                      door.console().TerminalFd()));
}

void CompleteCallerRecord(CallerInfo& caller) {
  // A first name is split off only when none was read and FullName has a blank: "MARY ANN SMITH"
  // gives "MARY", while "CHER" leaves it empty.
  if (caller.FirstName.empty()) {
    std::size_t blank = caller.FullName.find(' ');
    if (blank != std::string::npos)
      caller.FirstName = caller.FullName.substr(0, blank);
  }
  // LocalMode is 1 exactly when the baud rate text is "LOCAL", and 0 for anything else.
  caller.LocalMode = caller.BaudRate == "LOCAL" ? 1 : 0;
}

}  // namespace

void InitDoor(Door& door) {
  UnderTrap(ErrorTrap::kFramework, [&] {
    RequireSupportedSystem(door);

    CallerInfo& caller = door.caller;
    caller.TimeAdjust = 0;
    // The call's clock starts from this one reading of the wall clock.
    const LocalTime now = door.call_clock().Start();
    // Minutes since midnight: 13:05 gives 13 * 60 + 5 = 785.
    door.display.DoorStartMinute =
        static_cast<std::int16_t>(now.hour * 60 + now.minute);
    door.LastKeyTime = ClockSeconds(now);
    door.ArrowKeyMode = 0;

    // Fills ComIrq from the arguments, for example "TELVO.CFG /5" gives 5.
    InterruptLine(door.arguments, door.platform.getenv, caller.ComIrq);
    const std::string configuration = ConfigurationPath(door.arguments);
    if (configuration.empty()) NoConfigurationFile(door);

    door.configuration.Load(configuration);
    ReadFrameworkLines(door);
    const DropFileType family = FamilyOfPath(caller.DropFilePath);
    if (family == kNoDropFile) UnknownDropFile(door);
    // By this point the first four configuration lines have been consumed, so these are its fifth
    // and sixth.
    if (family == kGtuserBbs) ReadGtuserLines(door);
    // A board that writes BBSDEV.DRP says where through the environment.
    const std::string drp =
        door.platform.getenv(std::string(kBbsdevDrpVariable));
    // The family is fixed from the configured name before this override, so an environment path
    // cannot change which reader runs.
    if (family == kBbsdevDrp && !drp.empty()) caller.DropFilePath = drp;
    ReadDropFile(door, family, now);
    // Must follow ReadDropFile, since it reads FullName and BaudRate.
    CompleteCallerRecord(caller);

    // The time left must be known before the first limit check, whether or
    // not the status line is ever drawn.
    ComputeTimeFigures(door.display);

    if (caller.IsRemote()) {
      // Installing the handed-down line comes before OpenLine, so that line is the one opened;
      // only then are the carrier and pause watches armed.
      TakeHandedDownLine(door);
      door.OpenLine();
      WatchForCarrierLoss(door);
      WatchCallersPause(door);
    }
    std::int16_t background = 0;
    ClearScreen(door.display, background);
  });
}

}  // namespace telvo
