// The sysop at the machine's own keyboard during a remote call, seen on both
// screens: the help bar and its settings, time given, chat, the shell, the
// local display switched off, and the caller dumped back to the board.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "door_process.h"
#include "dropfiles/text_file.h"
#include "status_line_reading.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::JoinCrLf;
using telvo::testing::SampleDoorSys;

// What an xterm sends for the sysop's keys.
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kPageUp = "\x1b[5~";
constexpr std::string_view kF3 = "\x1bOR";
constexpr std::string_view kF4 = "\x1bOS";
constexpr std::string_view kF5 = "\x1b[15~";
constexpr std::string_view kF7 = "\x1b[18~";
constexpr std::string_view kF8 = "\x1b[19~";
constexpr std::string_view kF9 = "\x1b[20~";
constexpr std::string_view kF10 = "\x1b[21~";
constexpr std::string_view kAltX = "\x1bx";
// Esc on its own: the decoder takes it as Esc once nothing follows.
constexpr std::string_view kEsc = "\x1b";

constexpr std::string_view kShellPrompt = "sysop-shell>";

// "hh:mm" after the given text on the screen, as a minute of the day.
std::optional<int> MinuteAfter(const TerminalScreen& screen,
                               std::string_view text) {
  const std::string all = screen.Text();
  const std::size_t at = all.find(text);
  if (at == std::string::npos || at + text.size() + 5 > all.size())
    return std::nullopt;
  const std::string clock = all.substr(at + text.size(), 5);
  if (clock[2] != ':') return std::nullopt;
  return std::stoi(clock.substr(0, 2)) * 60 + std::stoi(clock.substr(3, 2));
}

bool WorkAreaBlank(const TerminalScreen& screen) {
  for (int row = 1; row <= 23; ++row) {
    if (!screen.Row(row).empty()) return false;
  }
  return true;
}

class SysopConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"TELVO.CFG", "TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT"}) {
      std::filesystem::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name,
                                 node / name);
    }
    std::vector<std::string> door_sys = SampleDoorSys();
    door_sys[0] = "COM2:";
    node.Write("DOOR.SYS", JoinCrLf(door_sys));
  }

  // A remote call on COM2 with the console on a pty, answered up to the menu.
  std::unique_ptr<DoorProcess> CallAtMenu() {
    auto door = std::make_unique<DoorProcess>(
        node.path(),
        DoorOptions{.arguments = {"TELVO.CFG"},
                    .environment = {{"PS1", std::string(kShellPrompt)},
                                    {"TZ", "UTC0"}}});
    EXPECT_TRUE(door->CallerSees("Online Faxing Provided By:"));
    EXPECT_TRUE(door->CallerSees("Press <ENTER> to Continue"));
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("IMPORTANT NOTICE"));
    EXPECT_TRUE(door->CallerSees("Press <ENTER> to Continue"));
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("Your Choice?"));
    EXPECT_TRUE(door->ConsoleShows("Your Choice?"));
    return door;
  }

  // Waits until the door's clock (UTC, as the test's) is a few seconds clear
  // of the next refresh, so that a sequence of keys sees no refresh between.
  void WaitForQuietSpell(DoorProcess& door) {
    constexpr int kSpellSeconds = 5;
    ASSERT_TRUE(door.PumpUntil(
        [] {
          const std::time_t now = std::time(nullptr);
          for (int ahead = 0; ahead <= kSpellSeconds; ++ahead) {
            if (RefreshSecond(now + ahead)) return false;
          }
          return true;
        },
        40000));
  }

  // The balance once the status line is painted whole.
  int CurrentBalance(DoorProcess& door) {
    std::optional<int> balance;
    EXPECT_TRUE(door.PumpUntil([&] {
      return (balance = TimeBalance(door.console_screen())).has_value();
    })) << door.console_screen().Text();
    return balance.value_or(-1);
  }

  bool ConsoleRowIs(DoorProcess& door, int row, const std::string& text) {
    return door.PumpUntil(
        [&] { return door.console_screen().Row(row) == text; });
  }

  std::string DoorSysLine(int number) {
    return ReadTextLines(node / "DOOR.SYS").at(number - 1);
  }

  telvo::testing::TempDir node;
};

TEST_F(SysopConsoleTest,
       HelpBarShowsTheBoardSettingsThatTheFunctionKeysToggle) {
  auto door = CallAtMenu();
  TerminalScreen& console = door->console_screen();
  const std::size_t caller_had = door->caller_bytes().size();

  // DOOR.SYS: printer off, page bell on, caller alarm on.
  WaitForQuietSpell(*door);
  door->SysopTypes(kHome);
  ASSERT_TRUE(ConsoleRowIs(*door, 25, HelpBarKeys('N', 'Y', 'Y')))
      << console.Text();
  EXPECT_NE(console.Row(24).find("= Add Time"), std::string::npos)
      << console.Row(24);

  door->SysopTypes(kF3);
  EXPECT_TRUE(ConsoleRowIs(*door, 25, HelpBarKeys('Y', 'Y', 'Y')))
      << console.Row(25);
  door->SysopTypes(kF4);
  EXPECT_TRUE(ConsoleRowIs(*door, 25, HelpBarKeys('Y', 'N', 'Y')))
      << console.Row(25);
  door->SysopTypes(kF7);
  EXPECT_TRUE(ConsoleRowIs(*door, 25, HelpBarKeys('Y', 'N', 'N')))
      << console.Row(25);

  // Home again gives the status line back.
  door->SysopTypes(kHome);
  ASSERT_TRUE(door->PumpUntil([&] { return TimeBalance(console).has_value(); }))
      << console.Text();
  EXPECT_EQ(console.Row(24).find("= Add Time"), std::string::npos);

  // A toggle brings the bar back even when it was hidden; F3 twice is where
  // it started.
  door->SysopTypes(kF3);
  EXPECT_TRUE(ConsoleRowIs(*door, 25, HelpBarKeys('N', 'N', 'N')))
      << console.Row(25);
  door->SysopTypes(kF3);
  EXPECT_TRUE(ConsoleRowIs(*door, 25, HelpBarKeys('Y', 'N', 'N')))
      << console.Row(25);

  // None of it reaches the caller, and the menu still waits.
  EXPECT_EQ(door->caller_bytes().size(), caller_had);
  EXPECT_TRUE(console.Shows("Your Choice?"));

  // The settings go back to the board with the drop file.
  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_EQ(DoorSysLine(7), "Y");
  EXPECT_EQ(DoorSysLine(8), "N");
  EXPECT_EQ(DoorSysLine(9), "N");
}

TEST_F(SysopConsoleTest,
       PageUpGivesFiveMinutesAndF8SendsTheCallerBackWithThem) {
  auto door = CallAtMenu();
  TerminalScreen& console = door->console_screen();
  WaitForQuietSpell(*door);
  const int start = CurrentBalance(*door);

  door->SysopTypes(kPageUp);
  EXPECT_TRUE(door->PumpUntil([&] {
    return TimeBalance(console) == start + 5;
  })) << console.Row(25);
  door->SysopTypes(kPageUp);
  EXPECT_TRUE(door->PumpUntil([&] {
    return TimeBalance(console) == start + 10;
  })) << console.Row(25);
  // The caller came with 45 minutes; the test runs for well under five.
  const std::optional<StatusTimes> shown = ReadStatusTimes(console);
  ASSERT_TRUE(shown.has_value());
  EXPECT_GT(shown->time_left, 45);

  door->SysopTypes(kF8);
  EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
  EXPECT_TRUE(door->CallerSees("Please wait while Telvo Demo Board reloads."));
  EXPECT_EQ(door->WaitForExit(), 0);
  // The drop file carries the minutes that the status line showed last.
  EXPECT_EQ(DoorSysLine(19),
            std::to_string(ReadStatusTimes(console)->time_left));
  EXPECT_EQ(DoorSysLine(1), "COM2:");
}

TEST_F(SysopConsoleTest,
       ChatShowsBothSidesOnBothScreensAndGivesItsMinutesBack) {
  auto door = CallAtMenu();
  TerminalScreen& console = door->console_screen();
  TerminalScreen& caller = door->caller_screen();
  WaitForQuietSpell(*door);
  const int before = CurrentBalance(*door);

  door->SysopTypes(kF10);
  ASSERT_TRUE(door->CallerSees("Sysop CHAT active at"));
  ASSERT_TRUE(door->ConsoleShows("Sysop CHAT active at"));
  const std::optional<int> started =
      MinuteAfter(console, "Sysop CHAT active at ");
  ASSERT_TRUE(started.has_value()) << console.Text();
  EXPECT_EQ(MinuteAfter(caller, "Sysop CHAT active at "), started);

  // Each side types only once the other's text is in: a key from each
  // keyboard in the same pass keeps only the sysop's.
  door->SysopTypes("Hello from the sysop");
  EXPECT_TRUE(door->CallerSees("Hello from the sysop")) << caller.Text();
  EXPECT_TRUE(door->ConsoleShows("Hello from the sysop")) << console.Text();
  // F10 inside the chat starts no second one, which would clear the screen.
  door->SysopTypes(std::string(kF10) + " again");
  EXPECT_TRUE(door->CallerSees("Hello from the sysop again")) << caller.Text();
  EXPECT_TRUE(door->ConsoleShows("Hello from the sysop again"))
      << console.Text();
  door->CallerTypes("\rglad to chat");
  EXPECT_TRUE(door->CallerSees("glad to chat")) << caller.Text();
  EXPECT_TRUE(door->ConsoleShows("glad to chat")) << console.Text();

  door->SysopTypes(kEsc);
  ASSERT_TRUE(door->ConsoleShows("Sysop CHAT ended at")) << console.Text();
  ASSERT_TRUE(door->CallerSees("Sysop CHAT ended at")) << caller.Text();
  const std::optional<int> ended = MinuteAfter(console, "Sysop CHAT ended at ");
  ASSERT_TRUE(ended.has_value()) << console.Text();

  // The chat's whole minutes (0 for a short one) are given back, so the
  // balance grows by exactly the minutes between the two clock readings.
  const int chat_minutes = BalanceChange(*started, *ended);
  std::optional<int> after;
  EXPECT_TRUE(door->PumpUntil([&] {
    after = TimeBalance(console);
    return after && BalanceChange(before, *after) == chat_minutes;
  })) << "before "
      << before << ", after " << after.value_or(-1) << ", chat "
      << chat_minutes;

  // The call goes on at the prompt it was at.
  door->CallerTypes("Q");
  EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(SysopConsoleTest, F9BlanksTheLocalScreenWhileTheCallerGetsEverything) {
  auto door = CallAtMenu();
  TerminalScreen& console = door->console_screen();

  const std::size_t before_f9 = door->console_bytes().size();
  door->SysopTypes(kF9);
  ASSERT_TRUE(door->PumpUntil([&] {
    return console.Text().find_first_not_of(" \n") == std::string::npos;
  })) << console.Text();
  const std::size_t blanked_at = door->console_bytes().size();
  // The cursor is hidden too.
  EXPECT_NE(door->console_bytes().find("\x1b[?25l", before_f9),
            std::string::npos);

  // The caller reads the instructions and comes back to the menu.
  const std::vector<std::string> instructions =
      ReadTextLines(node / "INSTRUCT.TXT");
  const std::string first_line = instructions.at(0).substr(0, 30);
  door->CallerTypes("3");
  ASSERT_TRUE(door->CallerSees(first_line)) << door->caller_screen().Text();
  ASSERT_TRUE(door->CallerSees("Press <ENTER> to Continue or <E> to Exit"));
  door->CallerTypes("e");
  ASSERT_TRUE(door->CallerSees("Press <ENTER> to Continue"));
  door->CallerTypes("\r");
  ASSERT_TRUE(door->CallerSees("Your Choice?"));

  // F9 again: the status line is back on an empty screen; the earlier screens
  // are not restored. The terminal got nothing of the caller's output in
  // between (its bytes arrive in order, so all of them are in by now).
  door->SysopTypes(kF9);
  ASSERT_TRUE(door->PumpUntil([&] { return TimeBalance(console).has_value(); }))
      << console.Text();
  EXPECT_TRUE(WorkAreaBlank(console)) << console.Text();
  const std::string while_off = door->console_bytes().substr(blanked_at);
  for (const std::string& text :
       {first_line, std::string("Your Choice?"), std::string("Telvo Menu")}) {
    EXPECT_EQ(while_off.find(text), std::string::npos) << text;
  }

  // The local screen follows the call again from here on.
  door->CallerTypes("3");
  EXPECT_TRUE(door->ConsoleShows(first_line)) << console.Text();
  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
}

// The board wants the node back while the sysop is in the shell: the shell
// is ended, the call is given back and the terminal is as it was before.
// A caller's hang-up alone leaves the shell to the sysop.
TEST_F(SysopConsoleTest, OnlyTheBoardsStopEndsTheShell) {
  for (const bool board_stops : {true, false}) {
    SCOPED_TRACE(board_stops ? "SIGTERM" : "caller hangs up");
    auto door = CallAtMenu();
    door->SysopTypes(kF5);
    ASSERT_TRUE(door->ConsoleShows(kShellPrompt))
        << door->console_screen().Text();
    if (board_stops) {
      door->Signal(SIGTERM);
    } else {
      door->CallerHangsUp();
      door->SysopTypes("echo still-here > STILL.TXT; exit\r");
    }
    EXPECT_EQ(door->WaitForExit(), 0);
    EXPECT_EQ(node.Exists("STILL.TXT"), !board_stops);
    EXPECT_TRUE(
        SameModes(door->ConsoleModes(), door->console_modes_at_start()));
  }
}

TEST_F(SysopConsoleTest, F5RunsAShellAndGivesTheTerminalBackInTheDoorsModes) {
  auto door = CallAtMenu();
  TerminalScreen& console = door->console_screen();
  // Raw while the door has the terminal.
  const termios door_modes = door->ConsoleModes();
  EXPECT_FALSE(door_modes.c_lflag & (ICANON | ECHO));

  door->SysopTypes(kF5);
  EXPECT_TRUE(door->CallerSees("Sysop has exited to DOS ..."));
  ASSERT_TRUE(door->ConsoleShows(kShellPrompt)) << console.Text();
  // The shell has the terminal as it was before the door.
  EXPECT_TRUE(SameModes(door->ConsoleModes(), door->console_modes_at_start()));

  door->SysopTypes("echo shell-ran > SHELLRAN.TXT; exit\r");
  EXPECT_TRUE(door->CallerSees("I'm back. Thanks for waiting!"));
  EXPECT_TRUE(door->ConsoleShows("I'm back. Thanks for waiting!"))
      << console.Text();
  EXPECT_TRUE(door->ConsoleShows("Press ENTER to continue")) << console.Text();
  EXPECT_EQ(node.Read("SHELLRAN.TXT"), "shell-ran\n");
  EXPECT_TRUE(SameModes(door->ConsoleModes(), door_modes));

  // The door reads the sysop's keys again.
  WaitForQuietSpell(*door);
  door->SysopTypes(kHome);
  EXPECT_TRUE(ConsoleRowIs(*door, 25, HelpBarKeys('N', 'Y', 'Y')))
      << console.Text();

  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
}

TEST_F(SysopConsoleTest, TheSysopKeysSentByTheCallerAreOrdinaryInput) {
  auto door = CallAtMenu();
  TerminalScreen& console = door->console_screen();
  TerminalScreen& caller = door->caller_screen();

  // In a chat the caller types free text. F5 and Home are key sequences of
  // the caller's terminal, swallowed whole; Alt-X is an Esc that starts no
  // sequence, so only its "x" arrives. A lone Esc from the caller does not
  // end the chat.
  door->SysopTypes(kF10);
  ASSERT_TRUE(door->CallerSees("Sysop CHAT active at"));
  door->CallerTypes(std::string(kF5) + std::string(kAltX) + std::string(kHome) +
                    std::string(kEsc) + "still chatting");
  for (TerminalScreen* screen : {&caller, &console}) {
    EXPECT_TRUE(door->PumpUntil([&] {
      return screen->Shows("still chatting");
    })) << screen->Text();
    EXPECT_TRUE(screen->Shows("xstill chatting")) << screen->Text();
  }
  // No shell, no help bar, no end of the chat.
  EXPECT_FALSE(caller.Shows("Sysop has exited to DOS"));
  EXPECT_FALSE(console.Shows(kShellPrompt));
  EXPECT_FALSE(console.Shows("F10=Chat"));
  EXPECT_FALSE(console.Shows("CHAT ended"));
  door->SysopTypes(kEsc);
  ASSERT_TRUE(door->CallerSees("Sysop CHAT ended at"));

  // Back at the menu, F10's bytes are swallowed and "[" after them is no
  // choice. The menu passes too quickly to catch on the screen, so the
  // caller's bytes tell.
  const std::size_t mark = door->caller_bytes().size();
  door->CallerTypes(std::string(kF10) + "[");
  ASSERT_TRUE(door->PumpUntil([&] {
    const std::size_t invalid =
        door->caller_bytes().find("Invalid selection!", mark);
    return invalid != std::string::npos &&
           door->caller_bytes().find("Your Choice? ", invalid) !=
               std::string::npos;
  })) << ::testing::PrintToString(door->caller_bytes().substr(mark));
  // The local screen follows with the menu, not with a chat.
  EXPECT_TRUE(door->PumpUntil([&] { return !console.Shows("CHAT"); }))
      << console.Text();

  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
}

}  // namespace
}  // namespace telvo::e2e
