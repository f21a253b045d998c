// The sysop at the machine's own keyboard during a remote call: hotkeys,
// help bar, chat, shell, local display, dumping the caller back to the board.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "door_process.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::JoinCrLf;
using telvo::testing::SampleDoorSys;

class SysopConsoleTest : public ::testing::Test {
 protected:
  SysopConsoleTest() {
    for (const char* name : {"TELVO.CFG", "TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT"}) {
      std::filesystem::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name, node / name);
    }
    std::vector<std::string> door_sys = SampleDoorSys();
    door_sys[0] = "COM2:";
    node.Write("DOOR.SYS", JoinCrLf(door_sys));
  }

  std::unique_ptr<DoorProcess> CallAtMainMenu() {
    DoorOptions options;
    options.arguments = {"TELVO.CFG"};
    auto door = std::make_unique<DoorProcess>(node.path(), options);
    EXPECT_TRUE(door->CallerSees("to Continue"));
    std::cerr << door->caller_screen().Text() << "\n-----\n" << door->console_screen().Text();
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("IMPORTANT NOTICE"));
    EXPECT_TRUE(door->CallerSees("to Continue"));
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("Your Choice?"));
    std::cerr << door->caller_screen().Text() << "\n-----\n" << door->console_screen().Text();
    return door;
  }

  telvo::testing::TempDir node;
};

TEST_F(SysopConsoleTest, Probe) {
  auto door = CallAtMainMenu();
  door->SysopTypes("\x1b[H");
  door->ConsoleShows("F10=Chat");
  std::cerr << door->console_screen().Text();
}

}  // namespace
}  // namespace telvo::e2e
