#pragma once
// Where telvo-console finds a node's console: a node directory stands for the
// socket of that name in it; anything else is taken as the socket itself.

#include <string>

namespace telvo {

std::string ConsoleSocketFor(const std::string& node_dir_or_socket);

// Connects to a node's console socket; -1 (errno set) when no door listens.
int ConnectToConsole(const std::string& socket_path);

}  // namespace telvo
