#pragma once
// The fax service's main program: the door's identity, start-up, the caller's
// account and the main menu, until the caller leaves.

#include "framework/door.h"

namespace telvo {

inline constexpr const char* kDoorName = "Telvo";
inline constexpr const char* kDoorVersion = " ver 1.7";
inline constexpr std::int16_t kKeyboardTimeoutSeconds = 240;

// The fax service's own settings, from the lines after the framework's.
struct ServiceSettings {
  std::string FileTypeLabel;
  std::string AreaCode1, AreaCode2, AreaCode3;
};

// Runs the whole call; never returns (every ending goes through ExitDoor).
[[noreturn]] void RunTelvo(Door& door);

}  // namespace telvo
