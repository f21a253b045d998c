/*
 * Turns the call clock's hour and minute into minute-of-day figures for the door and the caller,
 * wrapping once past midnight, and clamps time left at zero. Each result goes into its 16-bit
 * field through Fit16, which throws an overflow error instead of truncating.
 */
#include "screen/time_figures.h"

#include <cstdint>
#include <limits>
#include <string>

#include "errors/run_time_error.h"

namespace telvo {
namespace {

constexpr std::int32_t kMinutesPerDay = 1440;

std::int16_t Fit16(std::int32_t value, const char* what) {
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    throw RunTimeError(kErrOverflow, std::string(what) + " out of range: " +
                                         std::to_string(value));
  }
  return static_cast<std::int16_t>(value);
}

}  // namespace

void ComputeTimeFigures(Display& display) {
  CallerInfo& caller = display.caller;
  const LocalTime now = display.call_clock.Now();
  const std::int32_t minute = now.hour * 60 + now.minute;
  // A call never lasts a whole day, so one wrap past midnight is all there is.
  std::int32_t now_minute = minute;
  // Door started at 23:50 (1430) and it is now 00:05: 5 becomes 1445, so in_door is 15.
  if (now_minute < display.DoorStartMinute) now_minute += kMinutesPerDay;
  display.NowMinute = Fit16(now_minute, "NowMinute");

  const std::int32_t in_door = now_minute - display.DoorStartMinute;
  display.MinutesInDoor = Fit16(in_door, "MinutesInDoor");

  std::int32_t used = now_minute - caller.LogonMinute;
  // Logon wraps on its own: logon at 1430 with now at 10 gives 20.
  if (used < 0) used += kMinutesPerDay;
  caller.TimeUsed = Fit16(used, "TimeUsed");

  std::int32_t left =
      std::int32_t{caller.MinutesLeft} - caller.TimeAdjust - in_door;
  if (left < 1) left = 0;
  caller.TimeLeft = Fit16(left, "TimeLeft");
}

}  // namespace telvo
