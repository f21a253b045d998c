#include "framework/sysop_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/clock_seconds.h"
#include "framework/sysop_keys.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "platform/screen_model.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

// Records each shell and runs a stand-in for what the sysop does in it.
class ShellPrograms : public Programs {
 public:
  // Any program other than the shell returns -1 here.
  int Run(const std::vector<std::string>&, const ProgramIo&,
          const ProgramWatch&) override {
    return -1;
  }
  // Returns 0 after the callback runs, so the shell ends normally.
  int RunShell(int terminal_fd, const ProgramWatch&) override {
    terminals.push_back(terminal_fd);
    if (in_shell) in_shell(terminal_fd);
    return 0;
  }
  std::vector<int> terminals;
  std::function<void(int)> in_shell;
};

// The sysop's terminal is a pseudo-terminal, so its modes can be read back.
struct SysopTerminal {
  SysopTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    // The master end is made non-blocking so Drain stops once it is empty.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~SysopTerminal() {
    if (master >= 0) close(master);
  }
  // Reads away what the console drew, so the terminal never fills up.
  void Drain() const {
    char buffer[4096];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
  }
  // True while the terminal echoes and edits lines, as a shell expects.
  bool Cooked() const {
    termios modes{};
    if (tcgetattr(terminal, &modes) != 0) return false;
    // Cooked only when both line editing (ICANON) and echo are on.
    return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
  }
  int master = -1;
  int terminal = -1;  // the console takes it over and closes it
};

// SysopTerminal is listed first, so the pseudo-terminal exists before call is built from its
// terminal descriptor.
class SysopShellTest : private SysopTerminal, public ::testing::Test {
 protected:
  explicit SysopShellTest(bool with_terminal = true)
      : call({.console_fd = with_terminal ? terminal : -1,
              .programs = &programs}) {
    // With no terminal handed to the console, nothing else would close the slave end.
    if (!with_terminal && terminal >= 0) close(terminal);
    CallerInfo& caller = door.caller;
    caller.LocalMode = 0;
    caller.LocalDisplay = -1;
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.FullName = "ANN CALLER";
    caller.MinutesLeft = 60;
    door.display.DoorStartMinute = 600;
    door.display.CurRow = 5;
    // A LastKeyTime of 1 shows whether the shell reset the idle timer.
    door.LastKeyTime = 1;
    call.InstallLine();
  }
  ~SysopShellTest() override { Drain(); }

  RecordingLine& Line() { return *call.last_line; }
  std::string Row(int row) const { return RowText(console, row); }
  using SysopTerminal::Cooked;
  using SysopTerminal::Drain;

  ShellPrograms programs;
  testing::TestDoor call;
  FakeClock& clock = call.clock;
  LocalConsole& console = call.console;
  Door& door = call.door;
};

// Reads the characters of one row from the screen model built from the caller's bytes.
std::string RowOf(const ScreenModel& screen, int row) {
  std::string text;
  for (int col = 1; col <= kScreenColumns; ++col)
    text += static_cast<char>(screen.At(row, col).ch);
  return text;
}

TEST_F(SysopShellTest, ShellRunsInTheTerminalsOwnModesWhileTheCallerWaits) {
  ASSERT_FALSE(Cooked()) << "the door holds the terminal in raw mode";
  const int terminal_fd = console.TerminalFd();
  bool cooked_in_shell = false;
  int keys_fd_in_shell = 0;
  std::string caller_heard;
  // Inside the shell, the callback records the terminal modes, the keyboard descriptor and what
  // the caller heard, then queues caller typing and lets ten minutes pass.
  programs.in_shell = [&](int) {
    Drain();
    cooked_in_shell = Cooked();
    keys_fd_in_shell = console.KeyFd();
    caller_heard = Line().sent();
    Line().Queue("typed meanwhile");
    clock.Advance(std::chrono::minutes(10));
  };

  OfferSysopKey(door, sysop_key::kF5);

  ASSERT_EQ(programs.terminals, std::vector<int>{terminal_fd});
  EXPECT_TRUE(cooked_in_shell) << "modes from before the door";
  EXPECT_EQ(keys_fd_in_shell, -1) << "the door leaves the keyboard alone";
  EXPECT_FALSE(Cooked()) << "taken over again afterwards";
  EXPECT_NE(caller_heard.find("Sysop has exited to DOS ..."),
            std::string::npos);

  // The caller's typing waits for the door, untouched.
  std::string waiting;
  while (Line().DataReady()) waiting += static_cast<char>(Line().GetByte());
  EXPECT_EQ(waiting, "typed meanwhile");

  // The ten minutes that passed in the shell are not counted as idle time.
  EXPECT_EQ(door.LastKeyTime, ClockSeconds(door.call_clock()))
      << "idle counts from now";

  // Both screens greet the caller back, centred.
  ScreenModel caller_screen;
  caller_screen.Write(Line().sent());
  std::string back(kScreenColumns, ' ');
  back.replace(25 - 1, 29, "I'm back. Thanks for waiting!");
  std::string enter(kScreenColumns, ' ');
  enter.replace(28 - 1, 23, "Press ENTER to continue");
  // After the screen is cleared, two new lines put the greeting on row 3; its newline and one more
  // put the prompt on row 5, and the prompt's newline leaves CurRow at 6.
  EXPECT_EQ(Row(3), back);
  EXPECT_EQ(Row(5), enter);
  EXPECT_EQ(RowOf(caller_screen, 3), back);
  EXPECT_EQ(RowOf(caller_screen, 5), enter);
  EXPECT_EQ(door.display.CurRow, 6);
}

class SysopShellWithoutTerminalTest : public SysopShellTest {
 protected:
  SysopShellWithoutTerminalTest() : SysopShellTest(false) {}
};

TEST_F(SysopShellWithoutTerminalTest, KeyDoesNothing) {
  const std::string row5 = Row(5);
  OfferSysopKey(door, sysop_key::kF5);
  EXPECT_TRUE(programs.terminals.empty());
  EXPECT_EQ(Line().sent(), "");
  EXPECT_EQ(door.LastKeyTime, 1);
  // With no terminal, the shell message is never printed, so row 5 is unchanged.
  EXPECT_EQ(Row(5), row5);
}

}  // namespace
}  // namespace telvo
