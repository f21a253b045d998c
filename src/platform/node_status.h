#pragma once
// What a node's call looks like from outside, for a sysop listing the nodes:
// who is on, how long they have left and what they are doing. The door writes
// it to a small file beside its console socket; telvo-console reads it back.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace telvo {

struct NodeStatus {
  int node = 0;
  std::string caller;  // empty before the drop file is read
  int minutes_left = 0;
  std::string activity;  // "menu", "upload", "fax", "chat", ...

  bool operator==(const NodeStatus&) const = default;
};

// Asked by the console now and then for the call's current status.
using NodeStatusSource = std::function<NodeStatus()>;

// One line of tab-separated fields; tabs and line ends in a name become
// blanks, so a caller's name can never add a field or a line.
std::string FormatNodeStatus(const NodeStatus& status);
std::optional<NodeStatus> ParseNodeStatus(std::string_view text);

}  // namespace telvo
