#include "screen/status_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "dropfiles/numbers.h"
#include "lowlevel/colour_attribute.h"
#include "screen/time_figures.h"

namespace telvo {
namespace {

constexpr int kStatusRow = 24;
constexpr int kStatsRow = 25;
constexpr Attribute kStatusColour = ColourAttribute(0, 7);
constexpr Attribute kNodeColour = ColourAttribute(14, 4);
constexpr Attribute kFlagColour = ColourAttribute(16, 7);
constexpr Attribute kWorkColour = ColourAttribute(7, 0);

// Writes glyphs at (row, col) and returns the column after them, counted as if
// the row went on past column 80, because the next field's place is worked out
// from it.
int Put(Console& console, int row, int col, std::string_view text,
        Attribute attr) {
  if (col >= 1 && col <= kScreenColumns)
    console.PutGlyphs(row, col, text, attr);
  return col + static_cast<int>(text.size());
}

// Right-aligned in a field of the given width; a figure too wide for it is
// shown whole behind a "%", the classic sign of a field that overflowed.
std::string InField(std::int32_t value, std::size_t width) {
  std::string digits = NumberText(value);
  if (digits.size() > width) return "%" + digits;
  return std::string(width - digits.size(), ' ') + digits;
}

// Time figures end at column 73: four places from 70 for 1000 and more,
// otherwise three from 71.
void PutNumberField(Console& console, int row, std::int16_t value) {
  if (value > 999) {
    Put(console, row, 70, InField(value, 4), kStatusColour);
  } else {
    Put(console, row, 71, InField(value, 3), kStatusColour);
  }
}

std::string WithThousands(std::int32_t value) {
  std::string digits = NumberText(value);
  if (digits.size() > 3) digits.insert(digits.size() - 3, ",");
  return digits;
}

std::string TimesOnText(std::int16_t times_on) {
  if (times_on >= 1000) return WithThousands(times_on);
  if (times_on >= 10) return NumberText(times_on);
  // Small counts keep the blank on each side that a printed number carries.
  return SignedNumberText(times_on) + " ";
}

std::string NodeText(std::int16_t node) {
  std::string text = NumberText(node);
  if (node < 10) text += ' ';
  return text;
}

std::string HoursMinutes(const LocalTime& time) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", time.hour % 100,
                time.minute % 100);
  return text;
}

// The caller's character set, for the sysop who wonders why a caller sees
// garbage: in the free cells before the time used, ending at column 68, but
// only where it leaves a blank after the door's name.
void PutCharacterSet(Console& console, const CallerInfo& caller,
                     int first_free_col) {
  constexpr int kLastCol = 68;
  const std::string_view label = CharacterSetLabel(caller.Charset);
  const int col = kLastCol + 1 - static_cast<int>(label.size());
  if (label.empty() || col <= first_free_col) return;
  Put(console, kStatusRow, col, label, kStatusColour);
}

bool PcboardFamily(const CallerInfo& caller) {
  return caller.DropFileType == kPcboardSys || caller.DropFileType == kUsersSys;
}

void PaintEverything(Console& console, const CallerInfo& caller,
                     std::int16_t time_used) {
  int col =
      Put(console, kStatusRow, 1, NodeText(caller.NodeNumber), kNodeColour);
  std::string who = "(" + caller.BaudRate;
  if (caller.IsRemote() && caller.ErrorCorrected != 0) who += "E";
  who += ") " + caller.FullName;
  col = Put(console, kStatusRow, col, who, kStatusColour);

  const std::string door = caller.DoorName + caller.DoorVersion;
  int door_col = (79 - static_cast<int>(door.size())) / 2;
  // A long name pushes the door's name right rather than being overwritten.
  if (col > door_col) door_col = col + 2;
  const int door_end = Put(console, kStatusRow, door_col, door, kStatusColour);
  PutCharacterSet(console, caller, door_end);

  PutNumberField(console, kStatusRow, time_used);
  if (PcboardFamily(caller))
    Put(console, kStatusRow, 74, caller.PcbSysopFlag, kFlagColour);
  Put(console, kStatusRow, 75, caller.LogonTime, kStatusColour);

  Put(console, kStatsRow, 1, caller.HasAnsi == -1 ? "G" : "A", kStatusColour);
  Put(console, kStatsRow, 3, "(" + caller.LastDateOn + ")  ", kStatusColour);
  // The place between "Sec(" and ")" has always shown 0.
  Put(console, kStatsRow, 15, "Sec(0)=" + NumberText(caller.SecurityLevel),
      kStatusColour);
  col = Put(console, kStatsRow, 27, "Times On=" + TimesOnText(caller.TimesOn),
            kStatusColour);
  Put(console, kStatsRow, col,
      "  Up:Dn=" + NumberText(caller.Uploads) + ":" +
          NumberText(caller.Downloads),
      kStatusColour);
  Put(console, kStatsRow, 60, "HOME=Help", kStatusColour);
}

void PutMark(Console& console, int col, std::int16_t flag) {
  Put(console, kStatsRow, col, flag == -1 ? "Y" : "N", kStatusColour);
}

void PaintHelpBar(Console& console, const CallerInfo& caller) {
  int col =
      Put(console, kStatusRow, 1, NodeText(caller.NodeNumber), kNodeColour);
  std::string legend;
  if (PcboardFamily(caller)) {
    legend =
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = "
        "Level+   "
        "\x1b = Level-";
  } else {
    legend =
        " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
        "\x1b = Subtract Level ";
  }
  Put(console, kStatusRow, col, legend, kStatusColour);
  Put(console, kStatsRow, 1,
      "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  "
      "F10=Chat",
      kStatusColour);
  PutMark(console, 12, caller.PrinterOn);
  PutMark(console, 24, caller.PageBell);
  PutMark(console, 47, caller.CallerAlarm);
}

}  // namespace

void BlankStatusRows(Console& console) {
  const std::string blanks(kScreenColumns, ' ');
  console.PutGlyphs(kStatusRow, 1, blanks, kStatusColour);
  console.PutGlyphs(kStatsRow, 1, blanks, kStatusColour);
}

void ShowStatusLine(Display& display, std::int16_t& mode) {
  ComputeTimeFigures(display);
  // The figures count on the call's clock; the time of day shown is the
  // wall's, summer time and all.
  const LocalTime now = display.clock.Now();

  Console& console = display.console;
  // The status rows are reached only through PutGlyphs, so the work area's
  // scroll region (rows 1 to 23) never has to be widened for them.
  if (display.LocalDisplayOn()) {
    const CallerInfo& caller = display.caller;
    if (display.HelpShown != 0) {
      mode = kStatusRepaint;
      display.HelpShown = 0;
    }
    if (mode == kStatusTimesOnly) {
      PutNumberField(console, kStatusRow, caller.TimeUsed);
    } else {
      // Blank first, so a figure that got shorter (a level taken down from 100
      // to 99) leaves no stale digit behind.
      BlankStatusRows(console);
      PaintEverything(console, caller, caller.TimeUsed);
    }
    PutNumberField(console, kStatsRow, caller.TimeLeft);
    Put(console, kStatsRow, 75, HoursMinutes(now), kStatusColour);
    console.MoveCursor(display.CurRow, display.CurCol);
  }
  console.SetAttribute(kWorkColour);
}

void ToggleSysopHelp(Display& display) {
  Console& console = display.console;
  if (display.HelpShown == 0) {
    display.HelpShown = 1;
    if (!display.LocalDisplayOn()) return;
    BlankStatusRows(console);
    PaintHelpBar(console, display.caller);
    console.SetAttribute(kWorkColour);
    if (display.CurRow > kWorkAreaRows) display.CurRow = kWorkAreaRows;
    console.ShowCursor(true);
    console.MoveCursor(display.CurRow, display.CurCol);
    return;
  }
  display.HelpShown = 0;
  if (!display.LocalDisplayOn()) return;
  BlankStatusRows(console);
  console.MoveCursor(display.CurRow, display.CurCol);
  std::int16_t mode = kStatusRepaint;
  ShowStatusLine(display, mode);
}

}  // namespace telvo
