#pragma once
// The call as a sysop listing the nodes sees it.

#include "framework/door.h"
#include "platform/node_status.h"

namespace telvo {

// Node, caller, minutes left (fresh from the clock) and activity; a chat
// counts over whatever the chat interrupted.
NodeStatus DescribeCall(Door& door);

}  // namespace telvo
