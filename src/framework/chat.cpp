#include "framework/chat.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "errors/run_time_error.h"
#include "framework/clock_seconds.h"
#include "framework/get_input.h"
#include "framework/sysop_keys.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"
#include "screen/status_line.h"

namespace telvo {
namespace {

constexpr std::string_view kEndOfChat = "\x1b";

std::string HoursMinutes(const LocalTime& time) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", time.hour % 100,
                time.minute % 100);
  return text;
}

int MinuteOfDay(const LocalTime& time) { return time.hour * 60 + time.minute; }

}  // namespace

void Chat(Door& door) {
  Display& display = door.display;
  CallerInfo& caller = door.caller;
  Console& console = door.console();

  door.LastKeyTime = ClockSeconds(door.call_clock());
  // The sysop must see the chat even with the local display switched off.
  const std::int16_t display_before = caller.LocalDisplay;
  if (!display.LocalDisplayOn()) {
    caller.LocalDisplay = -1;
    console.SetVisible(true);
    console.ShowCursor(true);
  }
  std::int16_t bg = 0;
  ClearScreen(display, bg);

  // The times shown are the wall's; the minutes given back are counted on the
  // call's clock, which a change to or from summer time does not move.
  PrintMarkup(display,
              "Sysop CHAT active at " + HoursMinutes(door.clock().Now()),
              MarkupOptions{.fg = 15, .newline = true});
  const int start_minute = MinuteOfDay(door.call_clock().Now());

  door.InChat = 1;
  display.CurRow = 3;
  display.CurCol = 1;
  // Every line typed from either side is one GetInput; the sysop's Esc ends
  // the innermost one with InputText holding ESC.
  for (;;) {
    if (display.LocalDisplayOn())
      console.MoveCursor(display.CurRow, display.CurCol);
    if (display.InputText == kEndOfChat) break;
    GetInput(door, 0, 0, 10, 0);
  }
  display.InputText.clear();
  CheckTimeLimits(door, door.LastKeyTime);

  NewLines(display, 2);
  PrintMarkup(display,
              "Sysop CHAT ended at " + HoursMinutes(door.clock().Now()),
              MarkupOptions{.fg = 15, .newline = true});
  int chat_minutes = MinuteOfDay(door.call_clock().Now()) - start_minute;
  // A chat across midnight would otherwise take a day's minutes away.
  if (chat_minutes < 0) chat_minutes += 24 * 60;
  const int adjusted = caller.TimeAdjust - chat_minutes;
  if (adjusted < INT16_MIN || adjusted > INT16_MAX) {
    throw RunTimeError(kErrOverflow,
                       "TimeAdjust out of range: " + std::to_string(adjusted));
  }
  caller.TimeAdjust = static_cast<std::int16_t>(adjusted);
  std::int16_t mode = kStatusTimesOnly;
  ShowStatusLine(display, mode);

  door.InChat = 0;
  caller.LocalDisplay = display_before;
  if (display_before == 0) BlankLocalScreen(console);
  console.SetVisible(display.LocalDisplayOn());
}

}  // namespace telvo
