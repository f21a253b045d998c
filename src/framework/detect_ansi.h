#pragma once
#include "framework/door.h"

namespace telvo {

// Asks the caller's terminal where its cursor is: a terminal that answers
// (ESC [ row ; col R) understands ANSI. Waits at most 2 seconds, but no longer
// than the answer takes, and the answer never reaches the caller's first input.
// Sets HasAnsi to -1 on an answer; never clears it.
void DetectAnsi(Door& door);

}  // namespace telvo
