#pragma once
// Moving bytes across a caller's line in tests: each wait has a generous
// limit instead of a sleep, so a fault shows as missing bytes, not a hang.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/line.h"

namespace telvo::testing {

inline constexpr int kLineLimitMs = 10000;

// Reads from fd until count bytes came or nothing comes for the limit.
inline std::string ReadBytes(int fd, std::size_t count) {
  std::string got;
  char buffer[4096];
  while (got.size() < count) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kLineLimitMs) <= 0) break;
    const ssize_t n =
        read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// What the caller sent, taken from the line until count bytes came or
// nothing comes for the limit.
inline std::string ReceiveBytes(Line& line, std::size_t count) {
  std::string got;
  while (got.size() < count) {
    if (line.DataReady()) {
      got.push_back(static_cast<char>(line.GetByte()));
      continue;
    }
    pollfd ready{line.InputFd(), POLLIN, 0};
    if (poll(&ready, 1, kLineLimitMs) <= 0) break;
  }
  return got;
}

}  // namespace telvo::testing
