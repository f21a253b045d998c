#pragma once
// The one place where the door sleeps while it waits for someone: the
// caller's line, the sysop's keyboard and the board's stop all wake it.

#include <cstdint>

#include "framework/door.h"

namespace telvo {

// Blocks until a byte from the caller (on a remote call) or a key from the
// sysop is there, the board asks to stop, or limit_millis pass; sooner when
// the console must decide a half-received key. Returns at once when input is
// already waiting.
void WaitForCallerOrSysop(Door& door, std::int64_t limit_millis);

}  // namespace telvo
