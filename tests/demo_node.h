#pragma once
// The node directory most end-to-end calls run in: files copied from the demo
// node, a configuration naming the drop file, and a DOOR.SYS for a caller on
// COM2; and the start-up screens answered up to the main menu.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "door_process.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {

// Copies files of the demo node into the node directory: by default the
// welcome screens and the instructions.
inline void CopyDemoFiles(const telvo::testing::TempDir& node,
                          std::initializer_list<const char*> names = {
                              "TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT"}) {
  for (const char* name : names) {
    std::filesystem::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name,
                               node / name);
  }
}

// TELVO.CFG naming the drop file, for the board, sysop and zones the tests
// expect.
inline void WriteConfiguration(const telvo::testing::TempDir& node,
                               const std::string& drop_file = "DOOR.SYS") {
  node.Write("TELVO.CFG",
             telvo::testing::CrLfLines({drop_file, "Test Board", "Bob", "Sysop",
                                        "TXT", "503", "206", "360"}));
}

// The sample DOOR.SYS's lines for a caller on COM2, for a test to change.
inline std::vector<std::string> RemoteDoorSysLines() {
  std::vector<std::string> lines = telvo::testing::SampleDoorSys();
  lines[0] = "COM2:";
  return lines;
}

inline void WriteDoorSys(
    const telvo::testing::TempDir& node,
    const std::vector<std::string>& lines = RemoteDoorSysLines()) {
  node.Write("DOOR.SYS", telvo::testing::JoinCrLf(lines));
}

// From the welcome screen's pause to the main menu: Enter, the notice, Enter.
// False when a screen did not come.
inline bool FromWelcomeToMenu(DoorProcess& door) {
  door.CallerTypes("\r");
  if (!door.CallerSees("IMPORTANT NOTICE")) return false;
  door.CallerTypes("\r");
  return door.CallerSees("Your Choice?");
}

// A fresh call from its welcome screen to the main menu.
inline bool StartUpToMenu(DoorProcess& door) {
  return door.CallerSees("Online Faxing Provided By:") &&
         FromWelcomeToMenu(door);
}

}  // namespace telvo::e2e
