#include "framework/get_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors/door_end.h"
#include "framework/carrier_lost.h"
#include "framework/clock_seconds.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "testing/no_programs.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using namespace std::string_literals;

constexpr LocalTime kMorning{2026, 12, 12, 10, 0, 0};

// The sysop's keyboard is the far end of a socket that the console reads, so
// local keys reach the door the way a terminal's do, through its descriptor.
// Declared before the console, it is closed after the console is gone.
struct SysopKeyboard {
  SysopKeyboard() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    console_end = fds[0];
    sysop_end = fds[1];
    fcntl(sysop_end, F_SETFL, fcntl(sysop_end, F_GETFL) | O_NONBLOCK);
  }
  ~SysopKeyboard() {
    if (sysop_end >= 0) close(sysop_end);
  }
  int console_end = -1;  // taken over (and closed) by the console
  int sysop_end = -1;
};

// One remote call waiting at a prompt: a caller on a RecordingLine, the
// sysop's screen and keyboard on a LocalConsole, time on a FakeClock.
struct Call {
  explicit Call(LocalTime start = kMorning)
      : test({.start = start,
              .console_fd = keyboard.console_end,
              .programs = &programs}) {
    CallerInfo& caller = door.caller;
    caller.BaudRate = "19200";
    caller.LocalMode = 0;
    caller.LocalDisplay = -1;
    caller.FullName = "ANN CALLER";
    caller.MinutesLeft = 600;
    caller.TimeLeft = 600;
    // Nothing to write back when the call ends.
    caller.DropFileType = kChainTxt;
    door.BbsName = "NIGHT OWL BBS";
    door.KeyboardTimeout = 240;
    door.ArrowKeyMode = 1;
    door.display.DoorStartMinute =
        static_cast<std::int16_t>(start.hour * 60 + start.minute);
    line = &test.InstallLine();
    WatchForCarrierLoss(door);
    DrainEveryFewSeconds();
  }

  void MakeLocal() {
    door.caller.LocalMode = 1;
    door.caller.BaudRate = "LOCAL";
  }

  void CallerAt(int second, std::string bytes) {
    clock.At(seconds(second), [this, bytes] { line->Queue(bytes); });
  }
  void Sysop(std::string_view keys) {
    Drain();
    ASSERT_EQ(write(keyboard.sysop_end, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }
  void SysopAt(int second, std::string keys) {
    clock.At(seconds(second), [this, keys] { Sysop(keys); });
  }
  // What the console shows its terminal is not looked at, but it must not
  // fill the socket: a wait of many minutes writes a little every second.
  void DrainEveryFewSeconds() {
    clock.At(seconds(5), [this] {
      Drain();
      DrainEveryFewSeconds();
    });
  }
  void Drain() {
    char buffer[4096];
    while (read(keyboard.sysop_end, buffer, sizeof buffer) > 0) {
    }
  }

  // The exit status when the call ended, nothing when GetInput returned.
  std::optional<int> Input(std::int16_t max_length = 0,
                           std::int32_t timeout = 0) {
    try {
      GetInput(door, max_length, timeout, 14, 0);
    } catch (const DoorEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }
  std::optional<int> Check(std::int32_t last_key) {
    try {
      CheckTimeLimits(door, last_key);
    } catch (const DoorEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }

  const std::string& Text() const { return door.display.InputText; }
  std::string Row(int row) const { return RowText(console, row); }
  std::int32_t Now() { return ClockSeconds(door.call_clock()); }

  SysopKeyboard keyboard;
  testing::NoPrograms programs;
  testing::TestDoor test;
  FakeClock& clock = test.clock;
  LocalConsole& console = test.console;
  Door& door = test.door;
  RecordingLine* line = nullptr;
};

TEST(GetInput, TurnsTheCallersBytesIntoInput) {
  const struct {
    std::string typed, input, echo;
  } cases[] = {
      {"hello\r", "hello", "hello"},
      // A terminal in DOORWAY mode sends NUL and the scan code for a cursor
      // key; without the NUL, capital H, P, K and M are the letters typed.
      {"\0H"s, "UP", ""},
      {"\0P"s, "DOWN", ""},
      {"\0K"s, "LEFT", ""},
      {"\0M"s, "RIGHT", ""},
      {"REPORT.TXT\r", "REPORT.TXT", "REPORT.TXT"},
      {"HPKM\r", "HPKM", "HPKM"},
      {"hpkm\r", "hpkm", "hpkm"},
      {"ab\0P"s, "DOWN", "ab"},
      // A NUL before anything but a cursor key's scan code is no typing.
      {"a\0b\0\r"s, "ab", "ab"},
      // Today's terminals: ANSI cursor keys, and DEL erasing like Backspace.
      {"\x1b[A"s, "UP", ""},
      {"\x1bOB"s, "DOWN", ""},
      {"ab\x7f\r", "a", "ab\b \b"},
      {"a\x1b[15~b\r", "ab", "ab"},
      {"a\xe9\x80z\r", "az", "az"},
      {"\x01\tb\r", "b", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Call call;
    call.line->Queue(c.typed);
    EXPECT_EQ(call.Input(), std::nullopt);
    EXPECT_EQ(call.Text(), c.input);
    EXPECT_EQ(call.line->sent(), c.echo + "\r\n");
  }
}

TEST(GetInput, BackspaceTakesBackTheLastCharacterOnBothScreens) {
  Call call;
  call.door.display.CurRow = 4;
  call.door.display.CurCol = 10;
  // The first backspace meets an empty input: nothing is sent for it.
  call.line->Queue("\bab\bc\r");
  EXPECT_EQ(call.Input(), std::nullopt);
  EXPECT_EQ(call.Text(), "ac");
  EXPECT_EQ(call.line->sent(), "ab\b \bc\r\n");
  EXPECT_EQ(call.Row(4).substr(9, 3), "ac ");
}

TEST(GetInput, BackspaceWithTheLocalDisplayOffStillStepsBack) {
  Call call;
  call.door.caller.LocalDisplay = 0;
  call.door.caller.HasAnsi = -1;
  call.door.display.CurRow = 4;
  call.door.display.CurCol = 10;
  call.line->Queue("ab\bc\r");
  EXPECT_EQ(call.Input(), std::nullopt);
  // An ANSI caller gets every echo at its place: "c" goes where "b" was.
  EXPECT_NE(call.line->sent().find("\x1b[4;11fc"), std::string::npos);
}

TEST(GetInput, MaximumLengthAndSuppressedLineAdvance) {
  const struct {
    std::int16_t max_length, suppress;
    std::string typed, input, sent;
  } cases[] = {
      {1, 0, "yz", "y", "y\r\n"},
      {1, 0, "\r", "", "\r\n"},
      {3, 0, "abcd", "abc", "abc\r\n"},
      {0, 1, "ok\r", "ok", "ok"},
      {1, 1, "y", "y", "y"},
      {0, 1, "\0M"s, "RIGHT", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Call call;
    call.door.SuppressNewline = c.suppress;
    call.line->Queue(c.typed);
    EXPECT_EQ(call.Input(c.max_length), std::nullopt);
    EXPECT_EQ(call.Text(), c.input);
    EXPECT_EQ(call.line->sent(), c.sent);
    EXPECT_EQ(call.door.SuppressNewline, 0);
  }
}

TEST(GetInput, TypingPastTheLastColumnMovesTheLastWordDown) {
  Call call;
  call.door.display.CurRow = 5;
  call.door.display.CurCol = 70;
  call.line->Queue("hello world\r");
  EXPECT_EQ(call.Input(), std::nullopt);
  // "l" filled column 79; the word "worl" leaves row 5 and the input ends.
  EXPECT_EQ(call.Text(), "hello worl");
  EXPECT_EQ(call.Row(5).substr(69, 10), "hello     ");
  EXPECT_EQ(call.Row(6).substr(0, 5), "worl ");
  EXPECT_EQ(call.door.display.CurRow, 6);
  EXPECT_EQ(call.door.display.CurCol, 5);
  EXPECT_EQ(call.line->sent(), "hello worl    \r\nworl");
  EXPECT_TRUE(call.line->DataReady());  // "d" waits for the next prompt
}

TEST(GetInput, WithoutABlankTheTextRunsOnInTheLastColumn) {
  Call call;
  call.door.display.CurRow = 5;
  call.door.display.CurCol = 75;
  call.line->Queue("abcdefg\r");
  EXPECT_EQ(call.Input(), std::nullopt);
  EXPECT_EQ(call.Text(), "abcdefg");
  EXPECT_EQ(call.Row(5).substr(74), "abcdeg");
}

TEST(GetInput, TimeOutIsATotalTimeThatSurvivesMidnight) {
  const struct {
    LocalTime start;
    std::int32_t timeout;
    int enter_at;
    std::string input;
  } cases[] = {
      {kMorning, 10, 10, "aaaaaaaaa"},
      {kMorning, 10, 12, "-1"},
      {kMorning, -10, 12, "-1"},
      {kMorning, 0, 200, "aaaaaaaaa"},
      {{2026, 12, 12, 23, 59, 55}, 10, 10, "aaaaaaaaa"},
      {{2026, 12, 12, 23, 59, 55}, 10, 12, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.timeout << " " << c.enter_at);
    Call call(c.start);
    for (int second = 1; second <= 9; ++second) call.CallerAt(second, "a");
    call.CallerAt(c.enter_at, "\r");
    EXPECT_EQ(call.Input(0, c.timeout), std::nullopt);
    EXPECT_EQ(call.Text(), c.input);
    // A time-out ends the input without a line advance.
    const bool timed_out = c.input == kInputTimedOut;
    EXPECT_EQ(call.line->sent(), timed_out ? "aaaaaaaaa" : "aaaaaaaaa\r\n");
  }
}

TEST(GetInput, InactivityLimitCountsAcrossMidnight) {
  const struct {
    LocalTime start;
    int key_at;
    bool ends;
  } cases[] = {
      {kMorning, 240, false},
      {kMorning, 241, true},
      {{2026, 12, 12, 23, 58, 0}, 200, false},
      {{2026, 12, 12, 23, 58, 0}, 241, true},
      {{2026, 12, 12, 23, 59, 59}, 241, true},
      // Entered at midnight itself: LastKeyTime is 0, still a moment.
      {{2026, 12, 13, 0, 0, 0}, 241, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.start.hour << ":" << c.start.minute << ":"
                 << c.start.second << " +" << c.key_at);
    Call call(c.start);
    call.CallerAt(c.key_at, "x\r");
    const std::optional<int> end = call.Input();
    if (c.ends) {
      EXPECT_EQ(end, 0);
      EXPECT_NE(
          call.line->sent().find("Keyboard timeout after 4.0 minutes . . .\a"),
          std::string::npos);
    } else {
      EXPECT_EQ(end, std::nullopt);
      EXPECT_EQ(call.Text(), "x");
    }
  }
}

TEST(GetInput, ClocksChangingForSummerTimeCountNothing) {
  // A minute into the prompt the clocks go forward or back an hour. The
  // inactivity limit and the time-out go on counting real seconds, and the
  // caller's time is not an hour shorter, nor used up.
  const struct {
    std::chrono::hours shift;
    std::int32_t timeout;
    int key_at;
    const char* input;  // null: the inactivity limit ends the call
  } cases[] = {
      {std::chrono::hours(1), 0, 200, "x"},
      {std::chrono::hours(-1), 0, 200, "x"},
      {std::chrono::hours(1), 0, 241, nullptr},
      {std::chrono::hours(-1), 0, 241, nullptr},
      {std::chrono::hours(1), 100, 90, "x"},
      {std::chrono::hours(-1), 100, 110, "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shift.count() << "h, time-out "
                                      << c.timeout << ", key at " << c.key_at);
    Call call({2026, 3, 29, 1, 59, 0});
    call.clock.At(seconds(60), [&] { call.clock.ShiftWall(c.shift); });
    call.CallerAt(c.key_at, "x\r");
    const std::optional<int> end = call.Input(0, c.timeout);
    EXPECT_EQ(call.line->sent().find("time has expired"), std::string::npos);
    // Four minutes in the door at most: not an hour less.
    EXPECT_GE(call.door.caller.TimeLeft, 590);
    if (c.input == nullptr) {
      EXPECT_EQ(end, 0);
      EXPECT_NE(call.line->sent().find("Keyboard timeout after 4.0 minutes"),
                std::string::npos);
    } else {
      EXPECT_EQ(end, std::nullopt);
      EXPECT_EQ(call.Text(), c.input);
    }
  }
}

TEST(GetInput, LostCarrierOrTheBoardsStopEndsTheCall) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "carrier");
    Call call;
    bool stopping = false;
    call.door.stop_requested = [&stopping] { return stopping; };
    call.clock.At(seconds(5), [&] {
      if (stop) {
        stopping = true;
      } else {
        call.line->DropCarrier();
      }
    });
    EXPECT_EQ(call.Input(), 0);
    EXPECT_NE(call.Row(10).find("Carrier lost ... Loading NIGHT OWL BBS"),
              std::string::npos);
    EXPECT_GE(call.line->closes(), 1);  // the line went back to the board
  }
}

TEST(GetInput, LocalCallLeavesTheLineAlone) {
  Call call;
  call.MakeLocal();
  // Any look at this line would end the call.
  call.line->Queue("x");
  call.line->DropCarrier();
  call.SysopAt(130, "hi\r");
  EXPECT_EQ(call.Input(), std::nullopt);
  EXPECT_EQ(call.Text(), "hi");
  EXPECT_EQ(call.line->sends(), 0);
  EXPECT_EQ(call.line->closes(), 0);
  EXPECT_EQ(call.line->opens(), 0);
}

TEST(GetInput, SysopKeysJoinTheInput) {
  {
    SCOPED_TRACE("both keyboards in one pass: the sysop's key wins");
    Call call;
    call.line->Queue("a");
    call.Sysop("b\r");
    EXPECT_EQ(call.Input(), std::nullopt);
    EXPECT_EQ(call.Text(), "b");
    EXPECT_EQ(call.line->sent(), "b\r\n");
    EXPECT_FALSE(call.line->DataReady());
  }
  {
    SCOPED_TRACE("cursor key as the caller's arrow");
    Call call;
    call.Sysop("\x1b[A");
    EXPECT_EQ(call.Input(), std::nullopt);
    EXPECT_EQ(call.Text(), "UP");
  }
  {
    SCOPED_TRACE("cursor key as the time hotkey");
    Call call;
    call.door.ArrowKeyMode = 0;
    call.Sysop("\x1b[A");
    call.SysopAt(1, "x\r");
    EXPECT_EQ(call.Input(), std::nullopt);
    EXPECT_EQ(call.Text(), "x");
    EXPECT_EQ(call.door.caller.TimeAdjust, -5);
  }
  {
    SCOPED_TRACE("ESC ends the input in a chat");
    Call call;
    call.door.InChat = 1;
    call.Sysop("\x1b");
    EXPECT_EQ(call.Input(), std::nullopt);
    EXPECT_EQ(call.Text(), "\x1b");
  }
  {
    SCOPED_TRACE("ESC outside a chat is nothing");
    Call call;
    call.Sysop("\x1b");
    call.SysopAt(1, "q\r");
    EXPECT_EQ(call.Input(), std::nullopt);
    EXPECT_EQ(call.Text(), "q");
  }
}

TEST(GetInput, IdleRemotePortIsResetThreeTimesPerWindow) {
  Call call;
  int closes_after_first_window = -1;
  call.clock.At(seconds(60),
                [&] { closes_after_first_window = call.line->closes(); });
  call.CallerAt(130, "\r");
  EXPECT_EQ(call.Input(), std::nullopt);
  EXPECT_EQ(closes_after_first_window, 3);
  EXPECT_EQ(call.line->closes(), 6);
  EXPECT_EQ(call.line->opens(), 6);
  EXPECT_TRUE(call.line->CarrierWatchArmed());
}

// The NUL and the scan code of a cursor key may come in two reads: a scan
// code within 50 ms makes the pair, a later byte is typing of its own. The
// loop wakes when the wait runs out, so a late byte never meets the NUL.
TEST(GetInput, ACursorKeysTwoBytesMayComeAShortWhileApart) {
  const struct {
    int gap_ms;
    std::string then, input;
  } cases[] = {
      {0, "P", "DOWN"},  {40, "P", "DOWN"},  {49, "H", "UP"},
      {60, "P\r", "xP"}, {900, "M\r", "xM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap_ms);
    Call call;
    call.line->Queue("x"s + '\0');
    call.clock.At(milliseconds(c.gap_ms),
                  [&call, &c] { call.line->Queue(c.then); });
    EXPECT_EQ(call.Input(), std::nullopt);
    EXPECT_EQ(call.Text(), c.input);
  }
}

TEST(GetInput, WaitsBetweenPassesInsteadOfSpinning) {
  Call call;
  call.line->Queue("abcdef\r");
  EXPECT_EQ(call.Input(), std::nullopt);
  EXPECT_EQ(call.Text(), "abcdef");
  // Bytes already waiting are taken pass after pass without a wait.
  EXPECT_EQ(call.clock.idle_waits(), 0);

  EXPECT_EQ(call.Input(0, 60), std::nullopt);
  EXPECT_EQ(call.Text(), "-1");
  // About one wait a second, the port resets' pauses included.
  EXPECT_GE(call.clock.idle_waits(), 30);
  EXPECT_LE(call.clock.idle_waits(), 70);
}

TEST(CheckTimeLimits, InactivityMessageGivesTheLimitInMinutes) {
  const struct {
    LocalTime start;
    std::int16_t limit;
    std::int32_t idle;
    const char* shown;  // null: the call goes on
    std::int16_t limit_after;
  } cases[] = {
      {kMorning, 240, 240, nullptr, 240},
      {kMorning, 240, 241, "4.0", 240},
      {kMorning, 90, 91, "1.50", 90},
      {kMorning, 65, 66, "1.8", 65},
      {kMorning, 30, 299, nullptr, 300},
      {kMorning, 30, 301, "5.0", 300},
      {{2026, 12, 13, 0, 1, 0}, 240, 239, nullptr, 240},
      {{2026, 12, 13, 0, 1, 0}, 240, 241, "4.0", 240},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.limit << " " << c.idle);
    Call call(c.start);
    call.door.KeyboardTimeout = c.limit;
    std::int32_t last_key = call.Now() - c.idle;
    if (last_key < 0) last_key += 86400;
    const std::optional<int> end = call.Check(last_key);
    EXPECT_EQ(call.door.KeyboardTimeout, c.limit_after);
    if (c.shown == nullptr) {
      EXPECT_EQ(end, std::nullopt);
      EXPECT_EQ(call.line->sent(), "");
      continue;
    }
    EXPECT_EQ(end, 0);
    const std::string message =
        "Keyboard timeout after "s + c.shown + " minutes . . .\a";
    EXPECT_EQ(call.line->sent().substr(0, 2 + message.size()),
              "\r\n" + message);
    EXPECT_NE(call.line->sent().find("Thank you for using"), std::string::npos);
  }
}

TEST(CheckTimeLimits, TimeLeftUnderTwoMinutesEndsTheCall) {
  for (const std::int16_t left : {0, 1, 2}) {
    SCOPED_TRACE(left);
    Call call;
    call.door.caller.TimeLeft = left;
    const std::optional<int> end = call.Check(call.Now());
    if (left < 2) {
      EXPECT_EQ(end, 0);
      EXPECT_NE(
          call.line->sent().find("\r\nSorry, but your time has expired!\a"),
          std::string::npos);
    } else {
      EXPECT_EQ(end, std::nullopt);
      EXPECT_EQ(call.line->sent(), "");
    }
  }
}

TEST(CheckTimeLimits, ResetsTheRemotePortInsideItsWindows) {
  const struct {
    std::int32_t idle;
    bool local;
    int resets;
    bool serial;  // false: stdio, fd:N or telnet:N, never reset
  } cases[] = {
      {49, false, 0, true},  {50, false, 1, true},   {55, false, 1, true},
      {56, false, 0, true},  {109, false, 0, true},  {110, false, 1, true},
      {115, false, 1, true}, {116, false, 0, true},  {50, true, 0, true},
      {52, false, 0, false}, {112, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.idle << (c.local ? " local" : "")
                                      << (c.serial ? "" : " not serial"));
    Call call;
    if (c.local) call.MakeLocal();
    call.line->ActAsSerialDevice(c.serial);
    EXPECT_EQ(call.Check(call.Now() - c.idle), std::nullopt);
    EXPECT_EQ(call.line->closes(), c.resets);
    EXPECT_EQ(call.line->opens(), c.resets);
    EXPECT_TRUE(call.line->CarrierWatchArmed());
  }
}

TEST(CheckTimeLimits, NoCarrierAfterThePortResetEndsTheCall) {
  Call call;
  call.line->DropCarrier();
  EXPECT_EQ(call.Check(call.Now() - 52), 0);
  EXPECT_NE(call.Row(10).find("Carrier lost ..."), std::string::npos);
}

TEST(KeyCode, IsTheFirstTwoBytesLittleEndian) {
  const struct {
    std::string key;
    std::int16_t code;
  } cases[] = {
      {"", 0},
      {"A", 65},
      {"\xe9", 233},
      {"AB", 65 + 66 * 256},
      {"\0H"s, 72 * 256},
      {"\0D"s, 68 * 256},
      {"\0\x90"s, static_cast<std::int16_t>(-28672)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(KeyCode(c.key), c.code);
  }
}

}  // namespace
}  // namespace telvo
