#pragma once
// Chooses the sysop's console from the environment: TELVO_CONSOLE names a
// terminal device, "none", or "socket" (optionally "socket:PATH") for a board
// without a screen of its own, whose sysop attaches with telvo-console; unset,
// the controlling terminal is used. A
// terminal that is the caller's line is never a console: the local keyboard
// reaches the sysop shell, and a caller must never be able to press it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/node_status.h"

namespace telvo {

// getenv looks up an environment variable (nullptr when unset);
// caller_line_fds are the descriptors of the caller's line (none for a local
// call). Without a usable terminal (or socket) the console has the screen
// model only. The status source tells a socket console what to publish for
// a listing of the nodes.
std::unique_ptr<Console> MakeConsole(
    Clock& clock, const std::function<const char*(const char*)>& getenv,
    const std::vector<int>& caller_line_fds, NodeStatusSource status = nullptr);

// The socket a "socket" or "socket:PATH" setting names, made absolute against
// the node directory; empty for any other setting.
std::string ConsoleSocketPath(std::string_view setting,
                              const std::string& node_dir);

}  // namespace telvo
