#pragma once
// Processes a call left running: any in the door's session (the harness makes
// the door a session leader, and what it starts stays in its session unless
// it leaves on purpose) or working in the node directory.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace telvo::soak {

// Waits a moment for the stragglers of an ending to go, then describes each
// one still there ("1234 rz").
std::vector<std::string> ProcessesLeft(pid_t session,
                                       const std::filesystem::path& node_dir);

}  // namespace telvo::soak
