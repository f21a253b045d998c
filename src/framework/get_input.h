#pragma once
// Every read of the caller goes through GetInput: both keyboards merged into
// one line of input, echoed to both screens, while the call's limits (carrier,
// inactivity, time left) are enforced and the sysop's keys are served.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/door.h"

namespace telvo {

// The words InputText holds for the cursor keys and a time-out.
inline constexpr std::string_view kInputUp = "UP";
inline constexpr std::string_view kInputDown = "DOWN";
inline constexpr std::string_view kInputLeft = "LEFT";
inline constexpr std::string_view kInputRight = "RIGHT";
inline constexpr std::string_view kInputTimedOut = "-1";

// Reads into door.display.InputText. max_length <= 0: no limit; timeout 0:
// none, negative counts by its absolute value (seconds, total, not reset by
// keys).
void GetInput(Door& door, std::int16_t max_length, std::int32_t timeout,
              std::int16_t fg, std::int16_t bg);

// The inactivity and time-left rules; ends the call when one is broken.
// Also resets a remote port that has been idle in its reset windows.
void CheckTimeLimits(Door& door, std::int32_t last_key);
// The same at `now`, seconds since midnight on the call's clock, as the input
// loop read it once for its pass.
void CheckTimeLimits(Door& door, std::int32_t last_key, std::int32_t now);

// The first two bytes of a key as a little-endian number: a character's code,
// or scan code x 256 for an extended local key (NUL + scan code).
std::int16_t KeyCode(std::string_view key);

}  // namespace telvo
