#pragma once
// Whole-second waits. The door's waits never spin: they block in the clock's
// wait, which a test clock turns into an instant jump.

#include <cstdint>

#include "platform/clock.h"
#include "platform/console.h"

namespace telvo {

// Waits n seconds; 0 or less returns at once.
void DelaySeconds(Clock& clock, std::int16_t seconds);

// Waits n seconds, cut short by a key on the local keyboard (which is used up).
void PauseSeconds(Clock& clock, Console& console, std::int16_t seconds);

}  // namespace telvo
