#pragma once
// One node of the soak's board: a node directory of its own, set up as a
// sysop would (the demo's screens, batch files and BITFAX, prefix lists, a
// configuration), whose FAXUSER.DAT is a link to the board's one file that
// every node shares. Each node has its own caller, so what a call charged can
// be told from that caller's record alone.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "soak_plan.h"

namespace telvo::soak {

class SoakNode {
 public:
  // Makes node `number` (1 to 8) in the board directory.
  SoakNode(const std::filesystem::path& board, int number);

  const std::filesystem::path& dir() const { return dir_; }
  int number() const { return number_; }
  // The caller's name as DOOR.SYS gives it and FAXUSER.DAT stores it.
  std::string CallerName() const;
  // The DOOR.SYS a call starts with; a call the time limit ends has 6
  // minutes left, which one press of the sysop's Page Down leaves short.
  std::string DoorSys(Ending ending) const;
  // Everything the node directory holds between calls, outbox/ aside.
  const std::set<std::string>& own_files() const { return own_files_; }

 private:
  std::filesystem::path dir_;
  int number_;
  std::set<std::string> own_files_;
};

// The names in a directory (not its subdirectories' contents).
std::set<std::string> Listing(const std::filesystem::path& dir);

}  // namespace telvo::soak
