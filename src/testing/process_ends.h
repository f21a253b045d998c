#pragma once
// Waiting, in tests, for a process the test did not start (and so cannot
// reap) to end.

#include <poll.h>
#include <sys/types.h>

#include <fstream>
#include <string>

namespace telvo::testing {

// True once the process is gone, or dead and waiting to be reaped by whoever
// inherited it; false if that does not happen within a generous limit.
inline bool EndsSoon(pid_t pid) {
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream stat(stat_path);
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The state follows the command name, which ends at the last ')'.
    const std::size_t name_end = text.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < text.size() &&
        text[name_end + 2] == 'Z') {
      return true;
    }
    poll(nullptr, 0, 10);
  }
  return false;
}

}  // namespace telvo::testing
