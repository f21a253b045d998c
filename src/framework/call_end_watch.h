#pragma once
// What ends the door's wait for a child program before the program ends by
// itself, so that a node whose call is over never hangs on one.

#include "framework/door.h"
#include "platform/programs.h"

namespace telvo {

// The caller hung up (seen without reading the line, which the program may be
// using) or the board asked the door to stop.
ProgramWatch WatchForCallEnd(Door& door);

// Only the board's request to stop. The sysop's shell outlives a caller's
// hang-up: the sysop is at it and may be in the middle of something; the door
// notices the hang-up when the shell is left.
ProgramWatch WatchForStopRequest(Door& door);

}  // namespace telvo
