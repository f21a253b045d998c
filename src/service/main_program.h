#pragma once
// The fax service's main program: the door's identity, start-up, the caller's
// account and the main menu, until the caller leaves.

#include <array>
#include <cstdint>
#include <string>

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

// What the fax service keeps for the whole call, beside the Door itself.
struct FaxService {
  explicit FaxService(Door& door) : door(door) {}

  Door& door;
  ServiceSettings settings;
  // ColorOn as the caller arrived: leaving by the bar or by logging off puts
  // it back, so the goodbye looks the way the caller's board set it up.
  std::int16_t SavedColorOn = 0;
  // The menu lines in markup, index 1 to 8 (index 0 is unused).
  std::array<std::string, 9> MenuItems;
  // Where the highlight bar is, 1 to 8.
  std::int16_t HighlightItem = 1;
  // The caller's last menu input, upper-cased.
  std::string MenuChoice;
};

// Runs the whole call; never returns (every ending goes through ExitDoor).
[[noreturn]] void RunTelvo(Door& door);

}  // namespace telvo
