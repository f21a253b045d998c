#include "framework/describe_call.h"

#include "screen/time_figures.h"

namespace telvo {

NodeStatus DescribeCall(Door& door) {
  const CallerInfo& caller = door.caller;
  // Before the drop file is read there is nobody to count minutes for.
  if (door.Activity != CallActivity::kStarting) {
    try {
      ComputeTimeFigures(door.display);
    } catch (const std::exception&) {
      // A figure out of range: the listing shows the last one that fitted.
    }
  }
  return NodeStatus{
      .node = caller.NodeNumber,
      .caller = caller.FullName,
      .minutes_left = caller.TimeLeft,
      .activity =
          std::string(door.InChat != 0 ? "chat" : ActivityName(door.Activity)),
  };
}

}  // namespace telvo
