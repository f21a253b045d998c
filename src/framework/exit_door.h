#pragma once
// Every ending of a call: goodbye, the drop file written back for the board,
// the hang-up on a log-off, the line released. Never returns.

#include <string_view>

#include "framework/door.h"

namespace telvo {

// how: "Y" back to the board, "G" the caller logs off, anything else (in
// practice "N") ends silently. Compared without regard to case.
[[noreturn]] void ExitDoor(Door& door, std::string_view how);

}  // namespace telvo
