#pragma once
// One random call on a soak node, start to end, and everything it must leave
// behind checked: the exit status its ending calls for, the drop file written
// back whole and changed only where the door writes, the caller's charges in
// FAXUSER.DAT, no process and no temporary file left, nothing in HINGEX.ERR.

#include <string>
#include <vector>

#include "soak_node.h"
#include "soak_plan.h"

namespace telvo::soak {

struct CallRecord {
  CallPlan plan;
  int node = 0;
  int status = -1;
  int faxes_sent = 0;
  int uploads = 0;
  double seconds = 0;
  std::vector<std::string> failures;
  // For a replay: what the caller typed (sz's own bytes aside), what reached
  // the caller, and the drop file before and after.
  std::string typed;
  std::string received;
  std::string drop_before;
  std::string drop_after;
};

CallRecord RunCall(const SoakNode& node, const CallPlan& plan);

// The board's FAXUSER.DAT with an account for each node's caller.
void WriteAccounts(const std::filesystem::path& board,
                   const std::vector<std::string>& names);

}  // namespace telvo::soak
