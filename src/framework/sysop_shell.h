#pragma once
// The sysop shell (F5): the sysop leaves the door for a command shell on the
// local console's terminal and comes back when it exits. The caller is told,
// and what they type meanwhile waits on the line.

#include "framework/door.h"

namespace telvo {

// Runs $SHELL (or /bin/sh) on the local terminal, with the terminal's modes
// from before the door while it runs. Does nothing without a local terminal.
void SysopShell(Door& door);

}  // namespace telvo
