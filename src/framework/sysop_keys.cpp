#include "framework/sysop_keys.h"

#include <limits>
#include <string>

#include "dropfiles/numbers.h"
#include "errors/run_time_error.h"
#include "framework/chat.h"
#include "framework/exit_door.h"
#include "framework/sysop_shell.h"
#include "lowlevel/colour_attribute.h"
#include "screen/status_line.h"

namespace telvo {
namespace {

constexpr std::int16_t kTimeStep = 5;  // minutes per press

// The adjustments have no bounds of their own, but a field that cannot hold
// the result is an Overflow like any other run-time conversion.
template <class Field>
Field Checked(std::int64_t value, const char* what) {
  if (value < std::numeric_limits<Field>::min() ||
      value > std::numeric_limits<Field>::max()) {
    throw RunTimeError(kErrOverflow, std::string(what) +
                                         " out of range: " + NumberText(value));
  }
  return static_cast<Field>(value);
}

void ShowStatus(Door& door, std::int16_t mode) {
  ShowStatusLine(door.display, mode);
}

// Positive minutes take time away from the caller, negative ones give it.
void AdjustTime(Door& door, int minutes) {
  CallerInfo& caller = door.caller;
  caller.TimeAdjust = Checked<std::int16_t>(
      std::int64_t{caller.TimeAdjust} + minutes, "TimeAdjust");
  ShowStatus(door, kStatusTimesOnly);
}

void AdjustLevel(Door& door, int step) {
  CallerInfo& caller = door.caller;
  caller.SecurityLevel = Checked<std::int32_t>(
      std::int64_t{caller.SecurityLevel} + step, "SecurityLevel");
  ShowStatus(door, kStatusRepaint);
}

// The help bar carries the printer, page-bell and alarm settings, so a toggle
// draws it afresh whether or not it was up.
void ToggleSetting(Door& door, std::int16_t& flag) {
  flag = flag == -1 ? 0 : -1;
  door.display.HelpShown = 0;
  ToggleSysopHelp(door.display);
}

// Alt-X and Alt-N set the one-letter sysop flag that the PCBoard families
// hand back to the board; other families carry no such flag.
void TogglePcbFlag(Door& door, const char* letter) {
  CallerInfo& caller = door.caller;
  if (caller.DropFileType == kPcboardSys || caller.DropFileType == kUsersSys) {
    caller.PcbSysopFlag = caller.PcbSysopFlag == letter ? " " : letter;
  }
  if (door.display.LocalDisplayOn()) ShowStatus(door, kStatusRepaint);
}

}  // namespace

void BlankLocalScreen(Console& console) {
  constexpr Attribute kGreyOnBlack = ColourAttribute(7, 0);
  console.SetAttribute(kGreyOnBlack);
  console.Write("\x1b[0m\x1b[2J");
  const std::string blanks(kScreenColumns, ' ');
  for (int row = kWorkAreaRows + 1; row <= kScreenRows; ++row)
    console.PutGlyphs(row, 1, blanks, kGreyOnBlack);
  console.MoveCursor(1, 1);
}

void SetLocalDisplay(Door& door, bool on) {
  Console& console = door.console();
  if (on) {
    door.caller.LocalDisplay = -1;
    // The terminal is brought back in step with the model, which nothing has
    // written to while the display was off.
    console.SetVisible(true);
    BlankStatusRows(console);
    console.SetAttribute(ColourAttribute(7, 0));
    console.MoveCursor(1, 1);
    console.ShowCursor(true);
    ShowStatus(door, kStatusRepaint);
    return;
  }
  door.caller.LocalDisplay = 0;
  console.ShowCursor(false);
  BlankLocalScreen(console);
  // The blank screen is the last the sysop's terminal shows; whatever still
  // reaches the console meanwhile lands in the model only.
  console.SetVisible(false);
}

bool OfferSysopKey(Door& door, std::int16_t code) {
  CallerInfo& caller = door.caller;
  // The cursor keys are time and level keys only while they are not the
  // caller's arrows; Page Up/Down and Insert/Delete stand in for them then.
  const bool arrows_are_hotkeys = door.ArrowKeyMode == 0;

  switch (code) {
    case sysop_key::kUp:
      if (arrows_are_hotkeys) AdjustTime(door, -kTimeStep);
      return false;
    case sysop_key::kDown:
      if (arrows_are_hotkeys) AdjustTime(door, kTimeStep);
      return false;
    case sysop_key::kRight:
      if (arrows_are_hotkeys) AdjustLevel(door, 1);
      return false;
    case sysop_key::kLeft:
      if (arrows_are_hotkeys) AdjustLevel(door, -1);
      return false;
    case sysop_key::kPageUp:
      if (!arrows_are_hotkeys) AdjustTime(door, -kTimeStep);
      return false;
    case sysop_key::kPageDown:
      if (!arrows_are_hotkeys) AdjustTime(door, kTimeStep);
      return false;
    case sysop_key::kInsert:
      if (!arrows_are_hotkeys) AdjustLevel(door, 1);
      return false;
    case sysop_key::kDelete:
      if (!arrows_are_hotkeys) AdjustLevel(door, -1);
      return false;
    case sysop_key::kEsc:
      if (door.InChat != 1) return false;
      door.display.InputText = "\x1b";
      return true;
    case sysop_key::kHome:
      ToggleSysopHelp(door.display);
      return false;
    case sysop_key::kF3:
      ToggleSetting(door, caller.PrinterOn);
      return false;
    case sysop_key::kF4:
      ToggleSetting(door, caller.PageBell);
      return false;
    case sysop_key::kF5:
      SysopShell(door);
      return false;
    case sysop_key::kF7:
      ToggleSetting(door, caller.CallerAlarm);
      return false;
    case sysop_key::kF8:
      ExitDoor(door, DoorExit::kBackToBoard);
    case sysop_key::kF9:
      SetLocalDisplay(door, caller.LocalDisplay == 0);
      return false;
    case sysop_key::kF10:
      if (door.InChat == 0) Chat(door);
      return false;
    case sysop_key::kAltX:
      TogglePcbFlag(door, "X");
      return false;
    case sysop_key::kAltN:
      TogglePcbFlag(door, "N");
      return false;
    default:
      return false;
  }
}

}  // namespace telvo
