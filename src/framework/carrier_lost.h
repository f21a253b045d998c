#pragma once
#include "framework/door.h"

namespace telvo {

// The caller's line dropped: tell the sysop and give the call back to the board
// (the drop file is written back). Never returns.
[[noreturn]] void CarrierLost(Door& door);

// Arms the line's carrier watch, so that a lost carrier found in any send or
// receive ends the call through CarrierLost. Opening the line and every
// reopening of it arm it here.
void WatchForCarrierLoss(Door& door);

}  // namespace telvo
