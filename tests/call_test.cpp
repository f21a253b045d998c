// A whole call over an inherited socket, as a caller with an ANSI terminal
// sees it: start-up screens, the menu and its bar, and every way of leaving.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "demo_node.h"
#include "door_process.h"
#include "dropfiles/text_file.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

constexpr std::string_view kPause = "Press <ENTER> to Continue";

class CallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoFiles(node);
    WriteDoorSys(node);
    WriteConfiguration(node);
  }

  // Starts a call and answers the start-up screens up to the menu.
  std::unique_ptr<DoorProcess> CallToMenu() {
    auto door = std::make_unique<DoorProcess>(
        node.path(),
        DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
    EXPECT_TRUE(door->CallerSees("Online Faxing Provided By:"));
    EXPECT_TRUE(door->CallerSees(kPause));
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("IMPORTANT NOTICE"));
    EXPECT_TRUE(door->CallerSees("in DOORWAY Mode of QModem or Telix"));
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("Your Choice?"));
    return door;
  }

  // The line of DOOR.SYS the door wrote back.
  std::string DoorSysLine(int number) {
    return ReadTextLines(node / "DOOR.SYS").at(number - 1);
  }

  telvo::testing::TempDir node;
};

TEST_F(CallTest, MenuBarAndColourToggle) {
  auto door = CallToMenu();
  TerminalScreen& screen = door->caller_screen();
  EXPECT_TRUE(screen.Shows("Telvo Menu"));
  for (const char* item :
       {"1. Upload TXT File to FAX", "2. Color On/Off", "3. Telvo Instructions",
        "4. Dial Number and Send FAX", "5. Set/Change Xfer Protocol",
        "6. Long Distance Credits", "Q. Return To BBS", "G. LogOff BBS"}) {
    EXPECT_TRUE(screen.Shows(item)) << item << "\n" << screen.Text();
  }
  // The bar (black on grey) starts on item 1 (row 4) and moves with the
  // DOORWAY cursor codes.
  // (Colour indexes here are the terminal's: 6 is cyan, 7 grey.)
  EXPECT_EQ(screen.BackgroundAt(4, 28), 7);
  door->CallerTypes(std::string("\0P", 2));
  ASSERT_TRUE(door->PumpUntil([&] { return screen.BackgroundAt(5, 28) == 7; }));
  EXPECT_EQ(screen.BackgroundAt(4, 28), 6);
  door->CallerTypes(std::string("\0H\0H", 4));
  ASSERT_TRUE(
      door->PumpUntil([&] { return screen.BackgroundAt(11, 28) == 7; }));

  // "2" turns colour off: the menu comes back white on black.
  door->CallerTypes("2");
  ASSERT_TRUE(door->PumpUntil([&] {
    return screen.BackgroundAt(4, 28) == 0 && screen.Shows("G. LogOff BBS");
  }));

  door->CallerTypes("q");
  EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
  EXPECT_TRUE(door->CallerSees("Please wait while Test Board reloads."));
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(CallTest, InstructionsPageByPage) {
  const std::vector<std::string> instructions =
      ReadTextLines(node / "INSTRUCT.TXT");
  ASSERT_GT(instructions.size(), 42u);
  // Line 21 ends the first page; line 23 is on the second.
  const std::string last_of_first = instructions[20].substr(0, 40);
  const std::string on_second = instructions[22].substr(0, 30);
  ASSERT_FALSE(last_of_first.empty() || on_second.empty());
  auto door = CallToMenu();
  door->CallerTypes("3");
  ASSERT_TRUE(door->CallerSees("Press <ENTER> to Continue or <E> to Exit"));
  EXPECT_TRUE(door->caller_screen().Shows(last_of_first));
  EXPECT_FALSE(door->caller_screen().Shows(on_second));
  door->CallerTypes("\r");
  ASSERT_TRUE(door->CallerSees(on_second));
  ASSERT_TRUE(door->CallerSees("Press <ENTER> to Continue or <E> to Exit"));
  door->CallerTypes("e");
  ASSERT_TRUE(door->CallerSees(kPause));
  door->CallerTypes("\r");
  ASSERT_TRUE(door->CallerSees("Your Choice?"));
  door->CallerTypes("Q");
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(CallTest, LoggingOffHangsUpWithStatus62AndTheMinutesLeft) {
  auto door = CallToMenu();
  door->CallerTypes("G");
  EXPECT_TRUE(door->CallerSees("Minutes Used:"));
  EXPECT_TRUE(door->CallerSees("Thanks for calling, JOHN!"));
  EXPECT_EQ(door->WaitForExit(), 62);
  // 45 minutes at entry, less the minute that may have turned meanwhile.
  const int left = std::stoi(DoorSysLine(19));
  EXPECT_TRUE(left == 45 || left == 44) << left;
  EXPECT_EQ(DoorSysLine(17), "11-28-26");
  // The hang-up: after DTR went down the socket was shut, so the modem's
  // ATH1 never reached the caller.
  EXPECT_EQ(door->caller_bytes().find("ATH1"), std::string::npos);
}

TEST_F(CallTest, HangingUpOrASignalFromTheBoardWritesTheDropFileBack) {
  for (int how : {0, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(how);
    WriteDoorSys(node);
    auto door = CallToMenu();
    if (how == 0) {
      door->CallerHangsUp();
    } else {
      door->Signal(how);
    }
    EXPECT_EQ(door->WaitForExit(), 0);
    EXPECT_EQ(DoorSysLine(17), "11-28-26");  // written back, reformatted
    EXPECT_FALSE(door->console_screen().Shows("Thank you for using"));
  }
}

}  // namespace
}  // namespace telvo::e2e
