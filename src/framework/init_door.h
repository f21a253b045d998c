#pragma once
// Start-up: the command line, the framework's configuration lines, the drop
// file, local or remote, and the caller's line taken over for a remote call.

#include "framework/door.h"

namespace telvo {

// Returns only when the call can go on; every failure ends the call.
void InitDoor(Door& door);

}  // namespace telvo
