#pragma once
// The node directory around a PCBoard family's drop file, for the readers'
// unit tests: what the board leaves there besides the drop file itself.

#include <filesystem>
#include <string>

#include "dropfiles/caller_log.h"
#include "testing/pcboard_samples.h"
#include "testing/temp_dir.h"

namespace telvo::testing {

// Writes PCBOARD.DAT naming main/users and main/caller as a board under DOS
// names them, the user file as main/users, and node 2's caller log holding
// the log-off of the caller before. Returns that log.
inline std::string WritePcboardNode(const TempDir& dir,
                                    const std::string& user_file) {
  std::filesystem::create_directory(dir / "main");
  dir.Write("pcboard.dat", PcboardDat(DosPath(dir / "main/users"),
                                      DosPath(dir / "main/caller")));
  dir.Write("main/users", user_file);
  const std::string log =
      CallerLogRecord("01-15-93 (13:50) (2) JANE ROE Off Normally");
  dir.Write("main/caller2", log);
  return log;
}

}  // namespace telvo::testing
