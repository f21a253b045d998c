#pragma once
// The caller's XOFF holds the door's output back until XON, as it should; but
// a paused caller must never hold the node. While a send is held, the board's
// stop and the call's limits still end the call (the pause itself counting as
// idle time), and an ending sends nothing the pause would hold back.

#include "framework/door.h"

namespace telvo {

// Arms the line's pause watch for this call.
void WatchCallersPause(Door& door);

// The call is ending: from here on output that the caller's XOFF holds back
// is dropped rather than waited for.
void StopWaitingForXon(Door& door);

}  // namespace telvo
