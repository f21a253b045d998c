#pragma once
// Chooses the sysop's console from the environment: TELVO_CONSOLE names a
// terminal device or "none"; unset, the controlling terminal is used. A
// terminal that is the caller's line is never a console: the local keyboard
// reaches the sysop shell, and a caller must never be able to press it.

#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"

namespace telvo {

// getenv looks up an environment variable (nullptr when unset);
// caller_line_fds are the descriptors of the caller's line (none for a local
// call). Without a usable terminal the console has the screen model only.
std::unique_ptr<Console> MakeConsole(
    Clock& clock, const std::function<const char*(const char*)>& getenv,
    const std::vector<int>& caller_line_fds);

}  // namespace telvo
