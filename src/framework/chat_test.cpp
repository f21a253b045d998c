#include "framework/chat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "errors/door_end.h"
#include "framework/get_input.h"
#include "framework/sysop_keys.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "platform/screen_model.h"
#include "screen/status_line.h"
#include "testing/no_programs.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using std::chrono::seconds;

constexpr std::string_view kF10 = "\x1b[21~";
constexpr std::string_view kF8 = "\x1b[19~";
constexpr std::string_view kEsc = "\x1b";

// The sysop's keyboard and screen are the far end of a socket the console
// uses. What the console draws there is read as it comes, so the socket never
// fills up and stalls the door, and kept for the tests to look at.
struct SysopTerminal {
  SysopTerminal() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    console_end = fds[0];
    sysop_end = fds[1];
    fcntl(sysop_end, F_SETFL, fcntl(sysop_end, F_GETFL) | O_NONBLOCK);
    reader = std::thread([this] {
      char buffer[4096];
      for (;;) {
        pollfd p{sysop_end, POLLIN, 0};
        poll(&p, 1, -1);
        const ssize_t n = read(sysop_end, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
        if (n < 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        shown.append(buffer, static_cast<std::size_t>(n));
        arrived.notify_all();
      }
    });
  }
  // By now the console has closed its end, which ends the reader.
  ~SysopTerminal() {
    if (reader.joinable()) reader.join();
    if (sysop_end >= 0) close(sysop_end);
  }
  // Whether the text reaches the sysop's screen, waiting a generous while.
  bool Shows(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(10), [&] {
      return shown.find(text) != std::string::npos;
    });
  }

  int console_end = -1;  // the console takes it over and closes it
  int sysop_end = -1;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable arrived;
  std::string shown;
};

class ChatTest : private SysopTerminal, public ::testing::Test {
 protected:
  ChatTest() {
    CallerInfo& caller = door.caller;
    caller.LocalMode = 0;
    caller.LocalDisplay = -1;
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.NodeNumber = 1;
    caller.BaudRate = "38400";
    caller.FullName = "ANN CALLER";
    caller.MinutesLeft = 120;
    caller.DropFileType = kChainTxt;
    door.KeyboardTimeout = 1000;
    door.display.DoorStartMinute = 10 * 60;
    call.InstallLine();
  }

  using SysopTerminal::Shows;
  RecordingLine& Line() { return *call.last_line; }
  std::string Row(int row) const { return RowText(console, row); }
  void Type(std::string_view keys) {
    ASSERT_EQ(write(sysop_end, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // Plays the conversation one step at a time: each step once the door has
  // read everything the steps before it typed, looked at every second.
  void Play(std::vector<std::function<void()>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    Tick();
  }

  // The caller's screen, rebuilt from what was sent down the line.
  ScreenModel CallerScreen() {
    ScreenModel screen;
    screen.Write(Line().sent());
    return screen;
  }
  static std::string RowOf(const ScreenModel& screen, int row) {
    std::string text;
    for (int col = 1; col <= kScreenColumns; ++col)
      text += static_cast<char>(screen.At(row, col).ch);
    return text;
  }

  testing::NoPrograms programs;
  testing::TestDoor call{{.start = {2026, 12, 12, 10, 58, 0},
                          .console_fd = console_end,
                          .programs = &programs}};
  FakeClock& clock = call.clock;
  LocalConsole& console = call.console;
  Door& door = call.door;

 private:
  bool AllRead() {
    pollfd unread{console_end, POLLIN, 0};
    return !Line().DataReady() && console.KeyDeadlineMillis() < 0 &&
           poll(&unread, 1, 0) == 0;
  }
  void Tick() {
    clock.At(seconds(1), [this] {
      if (next_ < steps_.size() && AllRead()) steps_[next_++]();
      if (next_ < steps_.size()) Tick();
    });
  }

  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

TEST_F(ChatTest, BothSidesTypeIntoOneScreen) {
  const std::string long_line =
      "the quick brown fox jumps over the lazy dog while the sysop types "
      "along happily";
  Play({
      [&] { Line().Queue("ab"); },  // dropped: the chat interrupts it
      [&] { Type(kF10); },
      [&] { Line().Queue("hi sysop\r"); },
      [&] { Type("hello there\r"); },
      [&] { Line().Queue(long_line); },
      [&] { Line().Queue("!\r"); },
      [&] {
        clock.Set({2026, 12, 12, 11, 5, 0});
        Type(kEsc);
      },
      [&] { Line().Queue("c\r"); },
  });
  GetInput(door, 0, 0, 7, 0);

  EXPECT_EQ(door.display.InputText, "c");
  EXPECT_EQ(door.InChat, 0);
  EXPECT_EQ(door.caller.TimeAdjust, -7) << "10:58 to 11:05 given back";

  const std::vector<std::string> expected = {
      Padded("Sysop CHAT active at 10:58"),
      Padded(""),
      Padded("hi sysop"),
      Padded("hello there"),
      Padded("the quick brown fox jumps over the lazy dog while the sysop "
             "types along "),
      Padded("happily!"),
      Padded(""),
      Padded(""),
      Padded("Sysop CHAT ended at 11:05"),
      Padded("c"),
  };
  const ScreenModel caller_screen = CallerScreen();
  for (int row = 1; row <= static_cast<int>(expected.size()); ++row) {
    EXPECT_EQ(Row(row), expected[row - 1]) << "local row " << row;
    EXPECT_EQ(RowOf(caller_screen, row), expected[row - 1])
        << "caller's row " << row;
  }
}

TEST_F(ChatTest, MinutesAcrossMidnightAreGivenBackToo) {
  clock.Set({2026, 12, 12, 23, 58, 0});
  door.display.DoorStartMinute = 23 * 60 + 50;
  Play({[&] {
    clock.Set({2026, 12, 13, 0, 3, 0});
    Type(kEsc);
  }});
  Chat(door);
  EXPECT_EQ(door.caller.TimeAdjust, -5);
  EXPECT_EQ(door.display.InputText, "");
}

TEST_F(ChatTest, ClocksGoingForwardOrBackGiveBackOnlyTheRealMinutes) {
  // Two chats of five minutes: in the first the clocks go forward an hour,
  // in the second back again. The times shown are the wall's.
  Play({[&] {
    clock.ShiftWall(std::chrono::hours(1));
    clock.Set({2026, 12, 12, 12, 3, 0});
    Type(kEsc);
  }});
  Chat(door);
  EXPECT_TRUE(Shows("Sysop CHAT ended at 12:03"));
  EXPECT_EQ(door.caller.TimeAdjust, -5);

  Play({[&] {
    clock.ShiftWall(std::chrono::hours(-1));
    clock.Set({2026, 12, 12, 11, 8, 0});
    Type(kEsc);
  }});
  Chat(door);
  EXPECT_TRUE(Shows("Sysop CHAT ended at 11:08"));
  EXPECT_EQ(door.caller.TimeAdjust, -10);
}

TEST_F(ChatTest, SysopSeesTheChatWithTheDisplayOff) {
  SetLocalDisplay(door, false);
  std::string on_screen;
  Play({[&] { Type("psst\r"); },
        [&] {
          on_screen = Row(1) + Row(3);
          Type(kEsc);
        }});
  Chat(door);

  EXPECT_EQ(on_screen, Padded("Sysop CHAT active at 10:58") + Padded("psst"));
  EXPECT_TRUE(Shows("Sysop CHAT active at 10:58")) << "on the terminal too";
  EXPECT_EQ(door.caller.LocalDisplay, 0);
  for (int row = 1; row <= kScreenRows; ++row)
    EXPECT_EQ(Row(row), Padded("")) << "row " << row;
  EXPECT_NE(Line().sent().find("Sysop CHAT ended at 10:58"), std::string::npos);
}

TEST_F(ChatTest, HotkeysStillEndTheCallInsideAChat) {
  Play({[&] { Type(kF8); }});
  EXPECT_THROW(Chat(door), DoorEnd);
  EXPECT_NE(Line().sent().find("Thank you for using"), std::string::npos);
}

}  // namespace
}  // namespace telvo
