/*
 * Runs DetectAnsi against a real socket pair that acts as the caller's terminal. A scripted clock
 * runs timed actions that type the caller's replies. The tests check what the door sends, the
 * HasAnsi and Charset it leaves, how much clock time passes, and that no reply bytes are left
 * waiting as input.
 */
#include "framework/detect_ansi.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fd_line.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

// The caller's terminal at the far end of a socket pair. The sysop has named
// its character set, so only the ANSI question is asked.
class DetectAnsiTest : public ::testing::Test {
 protected:
  // TELVO_CHARSET names the set, so only the ANSI question is asked. LocalMode 0 makes the call
  // remote. fds[0] is the door's end and is used for both reading and writing.
  void SetUp() override {
    call.environment = {{"TELVO_CHARSET", "cp437"}};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    call.door.caller.LocalMode = 0;
    call.door.line().Install(std::make_unique<FdLine>(fds[0], fds[0]));
    call.door.line().Open();
  }
  // The line is released before the descriptors are closed, because the installed FdLine uses
  // fds[0].
  void TearDown() override {
    call.door.ReleaseLine();
    close(fds[0]);
    close(fds[1]);
  }

  // Writes on the caller's end of the pair; a short write fails the test.
  void CallerTypes(std::string_view bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // A non-blocking read of what the door sent; it gives an empty text when nothing is waiting.
  std::string CallerReceives() {
    char buffer[256];
    ssize_t n = recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? std::string(buffer, n) : std::string();
  }

  int fds[2] = {-1, -1};
  testing::TestDoor call;
};

TEST_F(DetectAnsiTest, AQuickAnswerIsTakenAtOnceAndNeverBecomesInput) {
  CallerTypes("stale");  // typed before the question: thrown away
  call.clock.At(std::chrono::milliseconds(40),
                [&] { CallerTypes("\x1b[24;80R"); });

  DetectAnsi(call.door);

  EXPECT_EQ(CallerReceives(), " \x1b[6n");
  EXPECT_EQ(call.door.caller.HasAnsi, -1);
  EXPECT_EQ(call.clock.SteadyMillis(), 40);  // no waiting out the 2 seconds
  // The stale bytes and the report were both flushed, so the first read of input starts empty.
  EXPECT_FALSE(call.door.line()->DataReady());
}

// The report arrives in two writes, 60 ms apart. Detection has to wait for the second half, so it
// ends at 90 ms and takes in both parts.
TEST_F(DetectAnsiTest, AnswerInPiecesIsAwaitedWhole) {
  call.clock.At(std::chrono::milliseconds(30), [&] { CallerTypes("\x1b[2"); });
  call.clock.At(std::chrono::milliseconds(90), [&] { CallerTypes("5;80R"); });
  DetectAnsi(call.door);
  EXPECT_EQ(call.door.caller.HasAnsi, -1);
  EXPECT_EQ(call.clock.SteadyMillis(), 90);
  EXPECT_FALSE(call.door.line()->DataReady());
}

// Both reader values survive, because an unanswered question only ever sets HasAnsi and never
// clears it. Text that is not a cursor report uses up the full 2000 ms limit.
TEST_F(DetectAnsiTest, SilenceOrGarbageLeavesTheReaderValue) {
  for (std::int16_t reader_value : {0, -1}) {
    call.door.caller.HasAnsi = reader_value;
    const std::int64_t start = call.clock.SteadyMillis();
    call.clock.At(std::chrono::milliseconds(100),
                  [&] { CallerTypes("hello"); });
    DetectAnsi(call.door);
    EXPECT_EQ(call.door.caller.HasAnsi, reader_value);
    EXPECT_EQ(call.clock.SteadyMillis() - start, 2000);
    // Drains the question that was sent, so the next round's read starts empty.
    CallerReceives();
  }
}

// With nobody naming the character set, a terminal that answered is asked
// where a zero-width no-break space left its cursor.
class CharacterSetProbeTest : public DetectAnsiTest {
 protected:
  void SetUp() override {
    DetectAnsiTest::SetUp();
    call.environment.clear();
  }
  static constexpr std::string_view kQuestions =
      " \x1b[6n\r\xEF\xBB\xBF\x1b[6n";
};

// The first question is answered at 20 ms. Unless the answer is empty, the second is answered at
// 60 ms. The column of the second report chooses the set: columns 1 and 2 give UTF-8, and column 4
// gives CP437.
TEST_F(CharacterSetProbeTest, TheColumnOfTheSecondAnswerChoosesTheSet) {
  struct Case {
    std::string answer;  // "" for none
    CharacterSet chosen;
    std::int64_t millis;
  };
  const Case cases[] = {
      {"\x1b[3;1R", CharacterSet::kUtf8, 60},
      {"\x1b[3;2R", CharacterSet::kUtf8, 60},  // one stand-in
      {"\x1b[3;4R", CharacterSet::kCp437, 60},
      {"", CharacterSet::kCp437, 2000},  // no answer in time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::int64_t start = call.clock.SteadyMillis();
    call.clock.At(std::chrono::milliseconds(20),
                  [&] { CallerTypes("\x1b[3;2R"); });
    if (!c.answer.empty()) {
      call.clock.At(std::chrono::milliseconds(60),
                    [&] { CallerTypes(c.answer); });
    }
    // Charset is reset each round, so the choice from one case cannot carry over to the next.
    call.door.caller.Charset = CharacterSet::kUnknown;
    DetectAnsi(call.door);
    // Whatever the answer, the probe's cells are wiped.
    EXPECT_EQ(CallerReceives(), std::string(kQuestions) + "\r   \r");
    EXPECT_EQ(call.door.caller.Charset, c.chosen);
    EXPECT_EQ(call.clock.SteadyMillis() - start, c.millis);
    EXPECT_FALSE(call.door.line()->DataReady());
  }
}

// A set named in the environment, or already read from the drop file, skips the second question,
// so only the ANSI question is sent. The rows show that the environment wins over the drop file,
// and that an unrecognised name leaves the drop file's set.
TEST_F(CharacterSetProbeTest, ASetNamedBeforeIsNeverProbed) {
  struct Case {
    std::string environment;
    CharacterSet from_drop_file;
    CharacterSet chosen;
  };
  const Case cases[] = {
      {"UTF-8", CharacterSet::kUnknown, CharacterSet::kUtf8},
      {"ascii", CharacterSet::kUtf8, CharacterSet::kAscii},  // the sysop wins
      {"", CharacterSet::kAscii, CharacterSet::kAscii},
      {"klingon", CharacterSet::kUtf8, CharacterSet::kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    call.environment = {{"TELVO_CHARSET", c.environment}};
    call.door.caller.Charset = c.from_drop_file;
    call.clock.At(std::chrono::milliseconds(20),
                  [&] { CallerTypes("\x1b[3;2R"); });
    DetectAnsi(call.door);
    EXPECT_EQ(CallerReceives(), " \x1b[6n");
    EXPECT_EQ(call.door.caller.Charset, c.chosen);
  }
}

// No answer is scheduled, so the question runs out and the set falls back to CP437.
TEST_F(CharacterSetProbeTest, ATerminalWithoutAnsiIsCp437UnlessTold) {
  DetectAnsi(call.door);
  EXPECT_EQ(CallerReceives(), " \x1b[6n");
  EXPECT_EQ(call.door.caller.Charset, CharacterSet::kCp437);
}

// A local call is marked ANSI at once and never opens a port.
TEST(DetectAnsi, LocalCallIsAnsiWithoutAsking) {
  testing::TestDoor call;
  call.door.caller.LocalMode = 1;
  DetectAnsi(call.door);
  EXPECT_EQ(call.door.caller.HasAnsi, -1);
  EXPECT_TRUE(call.opened_ports.empty());
}

}  // namespace
}  // namespace telvo
