#include "framework/get_input.h"

#include <cstdlib>
#include <string>

#include "errors/run_time_error.h"
#include "framework/callers_pause.h"
#include "framework/carrier_lost.h"
#include "framework/clock_seconds.h"
#include "framework/exit_door.h"
#include "framework/input_wait.h"
#include "framework/sysop_keys.h"
#include "lowlevel/delay.h"
#include "platform/local_backspace.h"
#include "screen/markup.h"
#include "screen/status_line.h"

namespace telvo {
namespace {

constexpr std::int32_t kSecondsPerDay = 86400;

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr std::string_view kRubOut = "\b \b";

// Seconds from `then` to `now`, both seconds since midnight on the call's
// clock. Every span here is measured on that time of day, because LastKeyTime
// is one by contract and other procedures set it. The call's clock never
// jumps, so taken modulo a day a span that crosses midnight comes out right.
std::int32_t SecondsSince(std::int32_t now, std::int32_t then) {
  std::int32_t span = now - then;
  if (span < 0) span += kSecondsPerDay;
  return span;
}

std::uint8_t FirstByte(std::string_view key) {
  return key.empty() ? 0 : static_cast<std::uint8_t>(key[0]);
}

// A key text compared with a one-character text: two-character extended keys
// start with NUL, so they are never printable.
bool IsPrintable(std::string_view key) { return FirstByte(key) > 31; }
bool IsAbove127(std::string_view key) { return FirstByte(key) > 127; }
bool IsChar(std::string_view key, char c) {
  return key.size() == 1 && key[0] == c;
}

// The word for a cursor key, or empty: the DOORWAY scan codes that a caller's
// terminal sends after NUL, and the sysop's extended cursor keys.
std::string_view ArrowWord(std::int16_t code) {
  switch (code) {
    case 72:
      return kInputUp;
    case 80:
      return kInputDown;
    case 75:
      return kInputLeft;
    case 77:
      return kInputRight;
    default:
      return {};
  }
}

// The caller's next key: the byte waiting on the line (at most one a pass) is
// decoded first, so that a NUL is held for the scan code after it.
std::string CallerKey(Door& door, Line* line) {
  if (line == nullptr) return {};
  Clock& clock = door.clock();
  if (line->DataReady()) {
    const char byte = static_cast<char>(line->GetByte());
    door.caller_keys.Feed(std::string_view(&byte, 1), clock.SteadyMillis());
  }
  return door.caller_keys.NextKey(clock.SteadyMillis());
}

// The word for a caller's cursor key; a bare letter is no cursor key.
std::string_view CallerArrow(std::string_view key) {
  if (key.size() != 2 || key[0] != '\0') return {};
  return ArrowWord(static_cast<std::uint8_t>(key[1]));
}

void EndWithLineAdvance(Door& door) {
  if (door.SuppressNewline == 1) {
    door.SuppressNewline = 0;
    return;
  }
  NewLines(door.display, 1);
}

void Echo(Display& display, std::string_view text, std::int16_t fg,
          std::int16_t bg, std::int16_t row = 0, std::int16_t col = 0) {
  PrintMarkup(display, text,
              MarkupOptions{
                  .fg = fg, .bg = bg, .row = row, .col = col, .literal = true});
}

void Backspace(Door& door) {
  Display& display = door.display;
  if (display.InputText.empty()) return;
  display.InputText.pop_back();
  if (display.LocalDisplayOn()) {
    const CellPosition cell = LocalBackspace(door.console());
    display.CurRow = cell.row;
    display.CurCol = cell.col;
    door.console().MoveCursor(display.CurRow, display.CurCol);
    door.console().ShowCursor(true);
  } else if (display.CurCol > 1) {
    // The shared cursor steps back all the same, or the next echo would land
    // one cell to the right on an ANSI caller's screen.
    --display.CurCol;
  } else if (display.CurRow > 1) {
    --display.CurRow;
    display.CurCol = kScreenColumns;
  }
  display.SendToCaller(kRubOut);
}

// Past the last column the word being typed moves to the next line and the
// input ends there, so that a prompt reading free text gets whole words.
// Returns true when it wrapped.
bool WrapWord(Door& door, std::int16_t fg, std::int16_t bg) {
  Display& display = door.display;
  if (display.CurCol < kScreenColumns) return false;
  const std::string& text = display.InputText;
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string::npos) return false;
  const std::string word = text.substr(blank + 1);
  display.CurCol =
      static_cast<std::int16_t>(display.CurCol - static_cast<int>(text.size()) +
                                static_cast<int>(blank) + 1);
  Echo(display, std::string(word.size(), ' '), fg, bg, display.CurRow,
       display.CurCol);
  NewLines(display, 1);
  Echo(display, word, fg, bg, display.CurRow, display.CurCol);
  return true;
}

enum class Outcome { kGoOn, kEnd };

// Step 7: backspace, Enter or a printable key from either keyboard, tested in
// that order; the first that applies is the one handled.
Outcome EditingKey(Door& door, std::string_view r, std::string_view l,
                   std::int16_t max_length, std::int16_t fg, std::int16_t bg,
                   std::int32_t now) {
  Display& display = door.display;
  if (IsChar(r, kBackspace) || IsChar(l, kBackspace)) {
    Backspace(door);
    return Outcome::kGoOn;
  }
  if (IsChar(r, kEnter) || IsChar(l, kEnter)) {
    EndWithLineAdvance(door);
    return Outcome::kEnd;
  }
  if (!IsPrintable(r) && !IsPrintable(l)) return Outcome::kGoOn;
  if (IsAbove127(r) || IsAbove127(l)) return Outcome::kGoOn;

  door.LastKeyTime = now;
  // Both keyboards at once: the sysop's character wins. A sysop's hotkey in
  // the same pass is no character and leaves the caller's in place.
  const std::string_view key = IsPrintable(l) ? l : r;
  Echo(display, key, fg, bg);
  display.InputText.append(key);
  if (WrapWord(door, fg, bg)) return Outcome::kEnd;
  if (max_length > 0 &&
      display.InputText.size() >= static_cast<std::size_t>(max_length)) {
    EndWithLineAdvance(door);
    return Outcome::kEnd;
  }
  return Outcome::kGoOn;
}

// Step 8: every local key counts as activity and goes to the sysop's keys;
// the cursor keys are the caller's arrows instead once ArrowKeyMode is set.
Outcome LocalKey(Door& door, std::string_view l, std::int32_t now) {
  door.LastKeyTime = now;
  const std::int16_t code = KeyCode(l);
  if (code % 256 == 0 && door.ArrowKeyMode != 0) {
    const std::string_view word =
        ArrowWord(static_cast<std::int16_t>(code / 256));
    if (!word.empty()) {
      door.display.InputText = word;
      EndWithLineAdvance(door);
      return Outcome::kEnd;
    }
  }
  return OfferSysopKey(door, code) ? Outcome::kEnd : Outcome::kGoOn;
}

// Blocks between passes until there is work for the next one: a byte from
// the caller, a key from the sysop (or a half-received key to decide), the
// board's stop, or the next second, when the clock-driven checks (status
// refresh, limits, time-out, port-reset windows) may have something to do.
// All of them count in whole seconds of the call's clock, so the steady
// count's `next_second` is the latest moment to wake. Returns at once when
// input is already waiting.
void WaitForWork(Door& door, std::int64_t next_second) {
  Clock& clock = door.clock();
  if (door.stop_requested()) return;
  // A NUL from the caller is decided once its scan code's wait runs out.
  const std::int64_t caller_deadline =
      door.display.RemoteLine() != nullptr
          ? door.caller_keys.WaitMillis(clock.SteadyMillis())
          : -1;
  if (caller_deadline == 0) return;
  // A long pass (a port reset, a chat, a shell) may already be in a later
  // second.
  std::int64_t wait = next_second - clock.SteadyMillis();
  if (wait <= 0) return;
  if (caller_deadline > 0 && caller_deadline < wait) wait = caller_deadline;
  WaitForCallerOrSysop(door, wait);
}

void ShowStatus(Display& display, std::int16_t mode) {
  ShowStatusLine(display, mode);
}

void RunGetInput(Door& door, std::int16_t max_length, std::int32_t timeout,
                 std::int16_t fg, std::int16_t bg) {
  Display& display = door.display;
  Clock& clock = door.clock();
  CallClock& call_clock = door.call_clock();

  display.InputText.clear();
  door.LastKeyTime = ClockSeconds(call_clock);
  const std::int32_t start = door.LastKeyTime;
  const std::int64_t limit = std::llabs(static_cast<long long>(timeout));

  for (;;) {
    // One reading of the clock serves the whole pass: every check and every
    // key of the pass happen at the same moment.
    const std::int64_t steady = clock.SteadyMillis();
    const std::int32_t now = ClockSeconds(call_clock.At(steady));
    if (now % 30 == 0) {
      ShowStatus(display, kStatusTimesOnly);
    } else if (now % 181 == 0) {
      ShowStatus(display, kStatusRepaint);
    }

    if (door.stop_requested()) CarrierLost(door);
    Line* line = door.display.RemoteLine();
    if (line != nullptr && line->NoCarrier()) CarrierLost(door);

    // LastKeyTime 0 is midnight itself here, not "unset": passed on as the
    // same moment a day later, it keeps the inactivity limit counting.
    CheckTimeLimits(
        door, door.LastKeyTime == 0 ? kSecondsPerDay : door.LastKeyTime, now);

    const std::string r = CallerKey(door, line);
    const std::string l = door.console().ReadKey();

    const std::string_view arrow = CallerArrow(r);
    if (!arrow.empty()) {
      display.InputText = arrow;
      EndWithLineAdvance(door);
      return;
    }
    if (EditingKey(door, r, l, max_length, fg, bg, now) == Outcome::kEnd)
      return;
    if (!l.empty() && LocalKey(door, l, now) == Outcome::kEnd) return;

    if (timeout != 0 && SecondsSince(now, start) > limit) {
      display.InputText = kInputTimedOut;
      return;
    }
    WaitForWork(door, call_clock.NextSecondAt(steady));
  }
}

}  // namespace

void GetInput(Door& door, std::int16_t max_length, std::int32_t timeout,
              std::int16_t fg, std::int16_t bg) {
  UnderTrap(ErrorTrap::kFramework,
            [&] { RunGetInput(door, max_length, timeout, fg, bg); });
}

void CheckTimeLimits(Door& door, std::int32_t last_key) {
  CheckTimeLimits(door, last_key, ClockSeconds(door.call_clock()));
}

void CheckTimeLimits(Door& door, std::int32_t last_key, std::int32_t now) {
  UnderTrap(ErrorTrap::kFramework, [&] {
    Display& display = door.display;
    CallerInfo& caller = door.caller;
    Clock& clock = door.clock();

    if (last_key < 1) last_key = now;
    const std::int32_t idle = SecondsSince(now, last_key);
    if (door.KeyboardTimeout < 60) door.KeyboardTimeout = 300;

    if (idle > door.KeyboardTimeout) {
      StopWaitingForXon(door);
      NewLines(display, 1);
      const std::string text =
          "Keyboard timeout after " +
          std::to_string(door.KeyboardTimeout / 60) + "." +
          std::to_string(door.KeyboardTimeout % 60 * 100 / 60) +
          " minutes . . .";
      PrintMarkup(display, text,
                  MarkupOptions{
                      .fg = 12, .beep = true, .newline = true, .centre = true});
      DelaySeconds(clock, 2);
      ExitDoor(door, DoorExit::kBackToBoard);
    }

    if (caller.TimeLeft < 2) {
      StopWaitingForXon(door);
      NewLines(display, 1);
      PrintMarkup(display,
                  std::string_view("Sorry, but your time has expired!"),
                  MarkupOptions{
                      .fg = 12, .beep = true, .newline = true, .centre = true});
      ExitDoor(door, DoorExit::kBackToBoard);
    }

    door.console().MoveCursor(display.CurRow, display.CurCol);

    // Some modems and boards lose track of an idle line; reopening the port
    // twice a minute early in an idle spell brings it back. Each pass inside a
    // window repeats it, so with its two-second pause it runs about three
    // times per window. Only a serial device is reopened: any other line keeps
    // its modes and every byte the caller sends meanwhile.
    const bool in_window =
        (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
    const bool remote = caller.RemoteByModeOrRate();
    Line* line = door.line().get();
    if (in_window && remote && line != nullptr && line->ReopensWhenIdle()) {
      line->DisarmCarrierWatch();
      line->Close();
      DelaySeconds(clock, 2);
      line->Open();
      if (line->NoCarrier()) CarrierLost(door);
      WatchForCarrierLoss(door);
      caller.LocalMode = 0;
    }
  });
}

std::int16_t KeyCode(std::string_view key) {
  const std::uint8_t b0 =
      key.size() > 0 ? static_cast<std::uint8_t>(key[0]) : 0;
  const std::uint8_t b1 =
      key.size() > 1 ? static_cast<std::uint8_t>(key[1]) : 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b0 | b1 << 8));
}

}  // namespace telvo
