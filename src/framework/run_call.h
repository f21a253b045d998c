#pragma once
// Runs one call from start to end and returns the program's exit status.
// Every ending arrives here: the door's own ends (DoorEnd), run-time failures
// for the error reporter, and anything else the standard library throws.

#include <functional>

#include "framework/door.h"

namespace telvo {

int RunCall(Door& door, const std::function<void(Door&)>& call);

}  // namespace telvo
