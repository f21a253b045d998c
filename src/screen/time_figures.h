#pragma once
// The call's minute arithmetic: how long the caller has been in the door and on
// the board, and how much time is left. It is computed apart from the status
// line because the time limit needs fresh figures even while the sysop has the
// local display switched off.

#include "platform/clock.h"
#include "screen/display.h"

namespace telvo {

// Reads the call's clock once and updates NowMinute, MinutesInDoor and the
// caller's TimeUsed and TimeLeft. Throws RunTimeError(kErrOverflow) when a
// figure does not fit its 16-bit field (drop-file values far out of range).
void ComputeTimeFigures(Display& display);

}  // namespace telvo
