#pragma once
// The sysop's chat (F10): both keyboards type into one screen, each side's
// characters echoed to both, until the sysop presses Esc. The minutes spent
// chatting are given back to the caller.

#include "framework/door.h"

namespace telvo {

// Runs a chat from inside a waiting GetInput and returns to it with an empty
// InputText. The call's limits stay in force, so a chat can end the call.
void Chat(Door& door);

}  // namespace telvo
