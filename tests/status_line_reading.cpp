/*
 * Pulls numbers off the console's bottom rows: the help bar text to expect, the status line's time
 * left and clock, their sum as a balance, and the seconds the door repaints.
 */
#include "status_line_reading.h"

#include <exception>

namespace telvo::e2e {

std::string HelpBarKeys(char printer, char page, char alarm) {
  std::string row =
      "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  "
      "F10=Chat";
  // Offsets 11, 23 and 46 are the blanks inside the three brackets.
  row[11] = printer;
  row[23] = page;
  row[46] = alarm;
  return row;
}

std::optional<StatusTimes> ReadStatusTimes(const TerminalScreen& screen) {
  std::string row = screen.Row(25);
  if (row.find("HOME=Help") == std::string::npos) return std::nullopt;
  // Padding to 80 columns keeps the substr calls below from throwing on a short row.
  row.resize(80, ' ');
  const std::string left = row.substr(69, 4);
  const std::string clock = row.substr(74, 5);
  if (left.find_first_of("0123456789") == std::string::npos || clock[2] != ':')
    return std::nullopt;
  try {
    return StatusTimes{std::stoi(left), std::stoi(clock.substr(0, 2)) * 60 +
                                            std::stoi(clock.substr(3, 2))};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<int> TimeBalance(const TerminalScreen& screen) {
  const std::optional<StatusTimes> times = ReadStatusTimes(screen);
  if (!times) return std::nullopt;
  return times->time_left + times->minute_of_day;
}

int BalanceChange(int before, int after) {
  // Normalised into 0 to 1439 before folding; for example, 1430 to 5 gives 15, not -1425.
  const int change =
      ((after - before) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
  // More than half a day counts as a loss, so 1435 becomes -5.
  return change > kMinutesPerDay / 2 ? change - kMinutesPerDay : change;
}

bool RefreshSecond(std::time_t second) {
  const std::time_t of_day = second % (kMinutesPerDay * 60);
  return of_day % 30 == 0 || of_day % 181 == 0;
}

}  // namespace telvo::e2e
