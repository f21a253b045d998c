/*
 * Drives OfferSysopKey with local key codes on a remote call whose status line is already drawn.
 * It checks the caller's fields, the status and help rows of the local console model, and what was
 * sent on the caller's line. The cases cover time and level keys under both arrow-key modes, the
 * overflow check, the setting toggles, the help bar, the dump key, the display key, and the
 * PCBoard flag keys. A second fixture puts a socket behind the console, so the bytes that reach
 * the sysop's terminal can also be read back.
 */
#include "framework/sysop_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "errors/door_end.h"
#include "errors/run_time_error.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "screen/markup.h"
#include "screen/status_line.h"
#include "testing/no_programs.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

// A remote call at 10:00 with an hour left, the local display on.
class SysopKeysTest : public ::testing::Test {
 protected:
  // The default of -1 means no terminal sits behind the console; SysopKeysTerminalTest passes a
  // socket instead.
  explicit SysopKeysTest(int console_fd = -1)
      : call({.console_fd = console_fd, .programs = &programs}) {
    CallerInfo& caller = door.caller;
    caller.LocalMode = 0;
    caller.LocalDisplay = -1;
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.NodeNumber = 2;
    caller.BaudRate = "38400";
    caller.FullName = "ANN CALLER";
    caller.FirstName = "ANN";
    caller.DoorName = "Telvo";
    caller.MinutesLeft = 60;
    caller.SecurityLevel = 50;
    caller.DropFileType = kChainTxt;
    door.BbsName = "TEST BBS";
    // A DoorStartMinute of 600 gives the call its 10:00 start.
    door.display.DoorStartMinute = 600;
    call.InstallLine();
    std::int16_t mode = kStatusRepaint;
    // The status line is drawn before each test, so each press can be judged by what it redraws.
    ShowStatusLine(door.display, mode);
  }

  bool Press(std::int16_t code) { return OfferSysopKey(door, code); }
  std::string Row(int row) const { return RowText(console, row); }
  RecordingLine& Line() { return *call.last_line; }

  testing::NoPrograms programs;
  testing::TestDoor call;
  FakeClock& clock = call.clock;
  LocalConsole& console = call.console;
  Door& door = call.door;
};

TEST_F(SysopKeysTest, TimeAndLevelKeysFollowArrowKeyMode) {
  using namespace sysop_key;
  struct Case {
    std::int16_t arrow_mode;
    std::int16_t code;
    int time_adjust;  // after the press, from 0
    int level;        // after the press, from 50
  };
  const Case cases[] = {
      {0, kUp, -5, 50},     {0, kDown, 5, 50},     {0, kRight, 0, 51},
      {0, kLeft, 0, 49},    {0, kPageUp, 0, 50},   {0, kPageDown, 0, 50},
      {0, kInsert, 0, 50},  {0, kDelete, 0, 50},   {1, kUp, 0, 50},
      {1, kDown, 0, 50},    {1, kRight, 0, 50},    {1, kLeft, 0, 50},
      {1, kPageUp, -5, 50}, {1, kPageDown, 5, 50}, {1, kInsert, 0, 51},
      {1, kDelete, 0, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.arrow_mode << " key " << c.code / 256);
    // Both fields are reset before every case, so each case starts from a TimeAdjust of 0 and a
    // level of 50.
    door.ArrowKeyMode = c.arrow_mode;
    door.caller.TimeAdjust = 0;
    door.caller.SecurityLevel = 50;
    EXPECT_FALSE(Press(c.code));
    EXPECT_EQ(door.caller.TimeAdjust, c.time_adjust);
    EXPECT_EQ(door.caller.SecurityLevel, c.level);
    // The status line is refreshed with what changed.
    EXPECT_EQ(door.caller.TimeLeft, 60 - c.time_adjust);
    if (c.time_adjust != 0) {
      // The minutes left appear in columns 72-73 of the status row.
      EXPECT_EQ(Row(25).substr(71, 2), std::to_string(60 - c.time_adjust));
    }
    if (c.level != 50) {
      EXPECT_NE(Row(25).find("Sec(0)=" + std::to_string(c.level) + " "),
                std::string::npos);
    }
  }
  // The checks run over all sixteen cases, and nothing reached the caller in any of them.
  EXPECT_EQ(Line().sent(), "") << "the caller sees none of it";
}

TEST_F(SysopKeysTest, TwoPressesOfUpGiveTenMinutes) {
  Press(sysop_key::kUp);
  Press(sysop_key::kUp);
  EXPECT_EQ(door.caller.TimeAdjust, -10);
  EXPECT_EQ(door.caller.TimeLeft, 70);
}

TEST_F(SysopKeysTest, TimeAdjustThatCannotBeHeldIsAnOverflow) {
  // The next Up gives -32771, which is below the int16 minimum of -32768.
  door.caller.TimeAdjust = -32766;
  try {
    Press(sysop_key::kUp);
    FAIL() << "no overflow";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrOverflow);
  }
  // The field keeps its old value because the range check throws before the assignment.
  EXPECT_EQ(door.caller.TimeAdjust, -32766);
}

TEST_F(SysopKeysTest, SettingTogglesRedrawTheHelpBar) {
  struct Case {
    std::int16_t code;
    // A pointer to a member, so one loop can set and read each flag.
    std::int16_t CallerInfo::*flag;
    int column;  // of the Y/N mark in the help bar's second row
  };
  const Case cases[] = {{sysop_key::kF3, &CallerInfo::PrinterOn, 12},
                        {sysop_key::kF4, &CallerInfo::PageBell, 24},
                        {sysop_key::kF7, &CallerInfo::CallerAlarm, 47}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code / 256);
    door.caller.*c.flag = 0;
    Press(c.code);
    EXPECT_EQ(door.caller.*c.flag, -1);
    EXPECT_EQ(door.display.HelpShown, 1);
    EXPECT_EQ(Row(25).substr(c.column - 1, 1), "Y");
    // A second press must not take the bar down: it is drawn afresh.
    Press(c.code);
    EXPECT_EQ(door.caller.*c.flag, 0);
    EXPECT_EQ(door.display.HelpShown, 1);
    EXPECT_EQ(Row(25).substr(c.column - 1, 1), "N");
    // The bar is redrawn from its first column on each press.
    EXPECT_EQ(Row(25).substr(0, 10), "  F3=Print");
  }
}

TEST_F(SysopKeysTest, SettingTogglesWithTheDisplayOffOnlyMarkTheBar) {
  // F9 switches the local display off first.
  Press(sysop_key::kF9);
  Press(sysop_key::kF4);
  EXPECT_EQ(door.caller.PageBell, -1);
  EXPECT_EQ(door.display.HelpShown, 1);
  // The flag and HelpShown still change, but the blank status row is not redrawn.
  EXPECT_EQ(Row(25), std::string(kScreenColumns, ' '));
}

TEST_F(SysopKeysTest, HomeShowsAndHidesTheHelpBar) {
  Press(sysop_key::kHome);
  EXPECT_EQ(door.display.HelpShown, 1);
  EXPECT_EQ(Row(25).substr(0, 10), "  F3=Print");
  Press(sysop_key::kHome);
  EXPECT_EQ(door.display.HelpShown, 0);
  // With the bar hidden, the status row shows "HOME=Help" from column 60.
  EXPECT_EQ(Row(25).substr(59, 9), "HOME=Help");
}

TEST_F(SysopKeysTest, DumpKeyReturnsTheCallerToTheBoard) {
  try {
    Press(sysop_key::kF8);
    FAIL() << "the call went on";
  } catch (const DoorEnd& end) {
    // F8 throws DoorEnd with status 0, after the goodbye has been sent and the line closed once.
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_NE(Line().sent().find("Thank you for using"), std::string::npos);
  EXPECT_EQ(Line().closes(), 1);
}

TEST_F(SysopKeysTest, DisplayKeyBlanksTheLocalScreenAndBringsItBack) {
  PrintMarkup(door.display, std::string_view("before"), {.fg = 7});
  Press(sysop_key::kF9);
  EXPECT_EQ(door.caller.LocalDisplay, 0);
  EXPECT_FALSE(console.CursorVisible());
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(Row(row), std::string(kScreenColumns, ' ')) << "row " << row;

  Line().ClearSent();
  // Output while the display is off still reaches the caller, but not the local screen.
  PrintMarkup(door.display, std::string_view("while off"), {.fg = 7});
  EXPECT_NE(Line().sent().find("while off"), std::string::npos);
  EXPECT_EQ(Row(1), std::string(kScreenColumns, ' '));

  Press(sysop_key::kF9);
  EXPECT_EQ(door.caller.LocalDisplay, -1);
  EXPECT_TRUE(console.CursorVisible());
  // Row 24 starts with the node, the baud rate and the caller's name.
  EXPECT_EQ(Row(24).substr(0, 15), "2 (38400) ANN C");
  EXPECT_EQ(Row(1), std::string(kScreenColumns, ' ')) << "nothing restored";
}

TEST_F(SysopKeysTest, PcboardFlagKeys) {
  struct Case {
    std::int16_t family;
    std::int16_t code;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {kPcboardSys, sysop_key::kAltX, " ", "X"},
      {kPcboardSys, sysop_key::kAltX, "X", " "},
      {kUsersSys, sysop_key::kAltX, "N", "X"},
      {kUsersSys, sysop_key::kAltN, "N", " "},
      {kPcboardSys, sysop_key::kAltN, "X", "N"},
      {kDoorSys, sysop_key::kAltX, " ", " "},
      {kDoorSys, sysop_key::kAltN, "X", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "family " << c.family << " key " << c.code / 256 << " on '"
                 << c.before << "'");
    door.caller.DropFileType = c.family;
    door.caller.PcbSysopFlag = c.before;
    // The status rows are blanked before each press, so the row 24 check proves the press
    // repainted them.
    BlankStatusRows(console);
    Press(c.code);
    EXPECT_EQ(door.caller.PcbSysopFlag, c.after);
    // Every family gets its status line repainted.
    EXPECT_EQ(Row(24).substr(0, 15), "2 (38400) ANN C");
    if (c.family != kDoorSys) {
      // In the PCBoard families the flag letter appears at column 74 of row 24.
      EXPECT_EQ(Row(24).substr(73, 1), c.after);
    }
  }
}

TEST_F(SysopKeysTest, EscEndsOnlyAChatAndOtherKeysDoNothing) {
  door.display.InputText = "typed";
  // Outside a chat, Esc is an ordinary key and leaves the typed text alone.
  EXPECT_FALSE(Press(sysop_key::kEsc));
  EXPECT_EQ(door.display.InputText, "typed");

  // F10 inside a chat starts no second one.
  door.InChat = 1;
  EXPECT_FALSE(Press(sysop_key::kF10));
  EXPECT_FALSE(Press('A'));
  EXPECT_FALSE(Press(59 * 256));  // F1
  EXPECT_EQ(Line().sent(), "");
  EXPECT_EQ(door.display.InputText, "typed");

  EXPECT_TRUE(Press(sysop_key::kEsc));
  EXPECT_EQ(door.display.InputText, "\x1b");
}

// The sysop's terminal on the other end of a socket: what the console sends
// there is what the sysop would see.
struct TerminalSocket {
  TerminalSocket() {
    int fds[2];
    // If socketpair fails, both ends stay -1, and the console gets no terminal.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    console_end = fds[0];
    sysop_end = fds[1];
    // A non-blocking read end lets Shown stop once nothing is left to read.
    fcntl(sysop_end, F_SETFL, fcntl(sysop_end, F_GETFL) | O_NONBLOCK);
  }
  ~TerminalSocket() {
    if (sysop_end >= 0) close(sysop_end);
  }
  int console_end = -1;  // the console takes it over and closes it
  int sysop_end = -1;
};

// TerminalSocket is listed first so it is built before SysopKeysTest, and console_end already
// holds the socket when it is passed to the base constructor.
class SysopKeysTerminalTest : private TerminalSocket, public SysopKeysTest {
 protected:
  SysopKeysTerminalTest() : SysopKeysTest(console_end) {}

  // Everything the console has written so far (its writes are synchronous).
  std::string Shown() {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = read(sysop_end, buffer, sizeof buffer)) > 0)
      got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
};

TEST_F(SysopKeysTerminalTest, DisplayKeyKeepsTheTerminalInStep) {
  // Drains the status line that was drawn during setup.
  Shown();
  Press(sysop_key::kF9);
  const std::string off = Shown();
  EXPECT_NE(off.find(std::string(kScreenColumns, ' ')), std::string::npos)
      << "terminal blanked";
  EXPECT_EQ(off.find("ANN CALLER"), std::string::npos);
  EXPECT_NE(off.find("\x1b[?25l"), std::string::npos) << "cursor hidden";

  // Whatever still reaches the console while the display is off stays off
  // the sysop's terminal.
  console.PutGlyphs(10, 1, "hidden", 0x07);
  EXPECT_EQ(Shown(), "");

  Press(sysop_key::kF9);
  const std::string on = Shown();
  EXPECT_NE(on.find("ANN CALLER"), std::string::npos) << "status line shown";
  // Turning the display back on sends the model's contents, so text written while the display was
  // off reaches the terminal now.
  EXPECT_NE(on.find("hidden"), std::string::npos) << "terminal matches model";
}

}  // namespace
}  // namespace telvo
