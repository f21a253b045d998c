#pragma once
// Reading the sysop's status line and help bar off a terminal screen, for the
// tests that press the sysop's keys.

#include <ctime>
#include <optional>
#include <string>

#include "terminal_screen.h"

namespace telvo::e2e {

inline constexpr int kMinutesPerDay = 24 * 60;

// The help bar's second row with the printer, page-bell and alarm marks.
std::string HelpBarKeys(char printer, char page, char alarm);

// The time left (ending at column 73) and the clock (columns 75 to 79) that
// one paint of the status line leaves on row 25; nothing while the help bar
// or a half-painted row is there.
struct StatusTimes {
  int time_left;
  int minute_of_day;
};
std::optional<StatusTimes> ReadStatusTimes(const TerminalScreen& screen);

// The time left plus the minute of the day stays the same while the clock
// runs: it only moves when the sysop gives or takes minutes. That makes the
// sysop's changes visible without depending on when a minute turns.
std::optional<int> TimeBalance(const TerminalScreen& screen);

// The change from one balance to another, across midnight too.
int BalanceChange(int before, int after);

// The door's input loop refreshes the status line, and with it takes the help
// bar away, in every second of the day that is a multiple of 30 or of 181.
bool RefreshSecond(std::time_t second);

}  // namespace telvo::e2e
