// Callers on today's terminals: a UTF-8 terminal, a CP437 one and one that
// shows ASCII only each read the same screens, and the keys such terminals
// send (ANSI cursor keys, DEL) work as the DOORWAY ones do.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "demo_node.h"
#include "door_process.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

constexpr std::string_view kPause = "Press <ENTER> to Continue";
constexpr std::string_view kChoice = "Your Choice?";

class CharsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoFiles(node);
    WriteDoorSys(node);
    WriteConfiguration(node);
  }

  std::unique_ptr<DoorProcess> Call(DoorOptions options) {
    options.arguments = {"TELVO.CFG"};
    return std::make_unique<DoorProcess>(node.path(), std::move(options));
  }

  // The character set the sysop's status line names for the caller.
  static std::string StatusCharset(DoorProcess& door) {
    return door.console_screen().Row(24).substr(63, 5);
  }

  telvo::testing::TempDir node;
};

// What the caller's terminal showed once the probe was over, before the
// welcome screen cleared it.
std::string ScreenAfterTheProbe(const std::string& bytes, Reads reads) {
  const std::size_t welcome = bytes.find("\x1b[2J");
  TerminalScreen screen(25, 80, reads);
  screen.Feed(bytes.substr(0, welcome));
  return screen.Text();
}

TEST_F(CharsetTest, Utf8AndCp437TerminalsReadTheSameScreens) {
  struct Seen {
    std::string welcome, menu, status;
  };
  auto seen_by = [&](Reads reads) {
    Seen seen;
    auto door =
        Call({.arguments = {}, .environment = {}, .caller_reads = reads});
    EXPECT_TRUE(door->CallerSees(kPause));
    seen.welcome = door->caller_screen().Text();
    EXPECT_TRUE(FromWelcomeToMenu(*door));
    seen.menu = door->caller_screen().Text();
    EXPECT_TRUE(door->ConsoleShows("Telvo"));
    seen.status = StatusCharset(*door);
    // The probe's character is gone again on either kind of terminal.
    EXPECT_EQ(ScreenAfterTheProbe(door->caller_bytes(), reads),
              std::string(25, '\n'));
    door->CallerTypes("q");
    EXPECT_EQ(door->WaitForExit(), 0);
    return seen;
  };
  const Seen utf8 = seen_by(Reads::kUtf8);
  const Seen cp437 = seen_by(Reads::kCp437);
  EXPECT_EQ(utf8.status, "UTF-8");
  EXPECT_EQ(cp437.status, "CP437");
  // Boxes, shadows and the big letters, cell by cell.
  EXPECT_EQ(utf8.welcome, cp437.welcome);
  EXPECT_EQ(utf8.menu, cp437.menu);
  for (std::string_view glyph : {"╔", "═", "║", "█"}) {
    EXPECT_NE(utf8.welcome.find(glyph), std::string::npos) << glyph;
  }
  EXPECT_NE(utf8.menu.find("Telvo Menu"), std::string::npos);
}

TEST_F(CharsetTest, AnAsciiCallerGetsLookAlikesAndNoEightBitByte) {
  auto door =
      Call({.arguments = {}, .environment = {{"TELVO_CHARSET", "ascii"}}});
  ASSERT_TRUE(door->CallerSees(kPause));
  TerminalScreen& screen = door->caller_screen();
  EXPECT_TRUE(
      screen.Shows("+----------------------- F A X   S E R V I C E ----"))
      << screen.Text();
  EXPECT_TRUE(
      screen.Shows("|                  #####  #####  #      #   #   ###"))
      << screen.Text();
  ASSERT_TRUE(FromWelcomeToMenu(*door));
  EXPECT_EQ(StatusCharset(*door), "ASCII");
  door->CallerTypes("q");
  EXPECT_EQ(door->WaitForExit(), 0);
  for (char c : door->caller_bytes()) {
    ASSERT_LT(static_cast<unsigned char>(c), 128) << static_cast<int>(c);
  }
}

TEST_F(CharsetTest, AnsiCursorKeysMoveTheBarAndDelErasesATypo) {
  node.Write("LETTER.TXT", "already here\r\n");
  auto door =
      Call({.arguments = {}, .environment = {}, .caller_reads = Reads::kUtf8});
  ASSERT_TRUE(door->CallerSees(kPause));
  ASSERT_TRUE(FromWelcomeToMenu(*door));
  TerminalScreen& screen = door->caller_screen();
  // The bar (black on grey) starts on item 1 (row 4).
  ASSERT_EQ(screen.BackgroundAt(4, 28), 7);
  door->CallerTypes("\x1b[B");
  ASSERT_TRUE(door->PumpUntil([&] { return screen.BackgroundAt(5, 28) == 7; }));
  door->CallerTypes("\x1bOB\x1b[A\x1b[B");
  ASSERT_TRUE(door->PumpUntil([&] { return screen.BackgroundAt(6, 28) == 7; }));
  EXPECT_FALSE(screen.Shows("[B"));

  door->CallerTypes("1");
  ASSERT_TRUE(door->CallerSees("Enter Name + Extension of ASCII File"));
  door->CallerTypes("letter.txx\x7f");
  ASSERT_TRUE(door->PumpUntil([&] {
    return screen.Shows(": letter.tx\n") || screen.Shows(": letter.tx ");
  })) << screen.Text();
  door->CallerTypes("t\r");
  EXPECT_TRUE(door->CallerSees("A file named LETTER.TXT is already here."))
      << screen.Text();
  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(CharsetTest, ATerminalSilentOnTheSecondProbeStartsAsCp437) {
  auto door = Call({.arguments = {},
                    .environment = {},
                    .cursor_reports = 1,
                    .caller_reads = Reads::kCp437});
  ASSERT_TRUE(door->CallerSees(kPause));
  EXPECT_TRUE(door->caller_screen().Shows("Online Faxing Provided By:"));
  ASSERT_TRUE(door->ConsoleShows("Telvo"));
  EXPECT_EQ(StatusCharset(*door), "CP437");
  EXPECT_EQ(ScreenAfterTheProbe(door->caller_bytes(), Reads::kCp437),
            std::string(25, '\n'));
  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
}

}  // namespace
}  // namespace telvo::e2e
