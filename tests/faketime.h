#pragma once
// libfaketime, preloaded into the door to fake its clocks: the wall clock for
// summer-time changes, or every clock running faster so that a limit of
// minutes passes in seconds.

#include <filesystem>

namespace telvo::e2e {

// The dynamic loader puts the multiarch directory in for $LIB, as the
// faketime program does it.
inline constexpr const char* kFaketimeLibrary =
    "/usr/$LIB/faketime/libfaketime.so.1";

inline bool FaketimeInstalled() {
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib")) {
    if (std::filesystem::exists(entry.path() / "faketime/libfaketime.so.1"))
      return true;
  }
  return false;
}

}  // namespace telvo::e2e
