#pragma once
// Every ending of a call: goodbye, the drop file written back for the board,
// the hang-up on a log-off, the line released. Never returns.

#include "framework/door.h"

namespace telvo {

// How a call ends.
enum class DoorExit {
  kBackToBoard,  // a goodbye, and the caller goes back to the board
  kLogOff,       // the caller logs off the board from inside the door
  kSilent,       // no goodbye: the call is over before it began, or lost
};

[[noreturn]] void ExitDoor(Door& door, DoorExit how);

}  // namespace telvo
