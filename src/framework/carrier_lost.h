#pragma once
#include "framework/door.h"

namespace telvo {

// The caller's line dropped: tell the sysop and give the call back to the board
// (the drop file is written back). Never returns.
[[noreturn]] void CarrierLost(Door& door);

}  // namespace telvo
