/*
 * Finds the live console sockets for telvo-console --list and prints them as a table.
 * FindLiveConsoles builds the candidates in order: each directory's own socket path, then the
 * socket path inside each of its subdirectories, sorted. It keeps the candidates that are sockets
 * on disk and accept a connection, each with the status file beside it when one is read.
 * FormatNodeList turns that list into fixed-width lines under a header.
 */
#include "console_client/node_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/console_address.h"
#include "platform/console_protocol.h"

namespace telvo {
namespace {

// Uses lstat, so a symbolic link to a socket does not count; a missing path is simply not a
// socket.
bool IsSocket(const std::string& path) {
  struct stat found;
  return lstat(path.c_str(), &found) == 0 && S_ISSOCK(found.st_mode);
}

// A socket file proves nothing by itself (a killed door leaves one behind);
// a door that accepts the connection does.
bool Live(const std::string& socket_path) {
  // The connection is closed at once without sending anything; accepting it is the whole test.
  const int fd = ConnectToConsole(socket_path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Reads the file named by the socket path plus kConsoleStatusSuffix. A missing file gives no
// status; otherwise the result is whatever ParseNodeStatus returns.
std::optional<NodeStatus> ReadStatus(const std::string& socket_path) {
  std::ifstream file(socket_path + std::string(kConsoleStatusSuffix));
  if (!file) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  return ParseNodeStatus(text);
}

}  // namespace

std::vector<ListedNode> FindLiveConsoles(const std::vector<std::string>& dirs) {
  std::vector<std::string> candidates;
  for (const std::string& dir : dirs) {
    candidates.push_back(ConsoleSocketFor(dir));
    // For a missing or unreadable directory the error is set and the iterator is empty. Its own
    // socket path is still a candidate, but none inside it are.
    std::error_code error;
    std::vector<std::string> inside;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
      if (entry.is_directory(error)) {
        inside.push_back(entry.path() / std::string(kConsoleSocketName));
      }
    }
    // Sorted to give the listing a fixed order, since directory_iterator promises none.
    std::sort(inside.begin(), inside.end());
    candidates.insert(candidates.end(), inside.begin(), inside.end());
  }
  std::vector<ListedNode> nodes;
  for (const std::string& candidate : candidates) {
    if (!IsSocket(candidate) || !Live(candidate)) continue;
    nodes.push_back(ListedNode{candidate, ReadStatus(candidate)});
  }
  return nodes;
}

std::string FormatNodeList(const std::vector<ListedNode>& nodes) {
  std::string text;
  char line[512];
  std::snprintf(line, sizeof line, "%-5s %-30s %5s  %-9s %s\n", "Node",
                "Caller", "Left", "Doing", "Console");
  text += line;
  for (const ListedNode& node : nodes) {
    if (node.status) {
      const NodeStatus& status = *node.status;
      // %-30.30s cuts a caller's name at 30 characters so the columns stay aligned; an empty
      // caller shows as "-".
      std::snprintf(line, sizeof line, "%-5d %-30.30s %5d  %-9s %s\n",
                    status.node,
                    status.caller.empty() ? "-" : status.caller.c_str(),
                    status.minutes_left, status.activity.c_str(),
                    node.socket_path.c_str());
    } else {
      // A live node that has published no status is still listed, with "?" as its number.
      std::snprintf(line, sizeof line, "%-5s %-30s %5s  %-9s %s\n", "?", "-",
                    "-", "-", node.socket_path.c_str());
    }
    text += line;
  }
  return text;
}

}  // namespace telvo
