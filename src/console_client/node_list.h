#pragma once
// telvo-console --list: the nodes under some directories whose door has a
// live console socket, with what each call is doing.

#include <optional>
#include <string>
#include <vector>

#include "platform/node_status.h"

namespace telvo {

struct ListedNode {
  std::string socket_path;
  std::optional<NodeStatus> status;  // none when the door has published none
};

// Looks at each directory and the directories directly in it (a board's
// node directories) for a console socket that a door answers on.
std::vector<ListedNode> FindLiveConsoles(const std::vector<std::string>& dirs);

// A table with a header row, one node a line.
std::string FormatNodeList(const std::vector<ListedNode>& nodes);

}  // namespace telvo
