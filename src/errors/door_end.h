#pragma once
// The call ends by throwing DoorEnd, which unwinds to main with the exit
// status; destructors on the way release the line and restore both terminals.
// It deliberately does not derive from std::exception, so that no handler for
// ordinary failures can swallow the end of the call.

namespace telvo {

// Exit status after the caller logged off from inside the door.
inline constexpr int kExitLoggedOff = 62;

struct DoorEnd {
  int status = 0;
};

}  // namespace telvo
