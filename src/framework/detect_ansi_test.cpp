#include "framework/detect_ansi.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/fd_line.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

// The caller's terminal at the far end of a socket pair.
class DetectAnsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    call.door.caller.LocalMode = 0;
    call.door.line().Install(std::make_unique<FdLine>(fds[0], fds[0]));
    call.door.line().Open();
  }
  void TearDown() override {
    call.door.ReleaseLine();
    close(fds[0]);
    close(fds[1]);
  }

  void CallerTypes(std::string_view bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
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
  call.clock.At(std::chrono::milliseconds(40), [&] { CallerTypes("\x1b[24;80R"); });

  DetectAnsi(call.door);

  EXPECT_EQ(CallerReceives(), " \x1b[6n");
  EXPECT_EQ(call.door.caller.HasAnsi, -1);
  EXPECT_EQ(call.clock.SteadyMillis(), 40);  // no waiting out the 2 seconds
  EXPECT_FALSE(call.door.line()->DataReady());
}

TEST_F(DetectAnsiTest, AnswerInPiecesIsAwaitedWhole) {
  call.clock.At(std::chrono::milliseconds(30), [&] { CallerTypes("\x1b[2"); });
  call.clock.At(std::chrono::milliseconds(90), [&] { CallerTypes("5;80R"); });
  DetectAnsi(call.door);
  EXPECT_EQ(call.door.caller.HasAnsi, -1);
  EXPECT_EQ(call.clock.SteadyMillis(), 90);
  EXPECT_FALSE(call.door.line()->DataReady());
}

TEST_F(DetectAnsiTest, SilenceOrGarbageLeavesTheReaderValue) {
  for (std::int16_t reader_value : {0, -1}) {
    call.door.caller.HasAnsi = reader_value;
    const std::int64_t start = call.clock.SteadyMillis();
    call.clock.At(std::chrono::milliseconds(100), [&] { CallerTypes("hello"); });
    DetectAnsi(call.door);
    EXPECT_EQ(call.door.caller.HasAnsi, reader_value);
    EXPECT_EQ(call.clock.SteadyMillis() - start, 2000);
    CallerReceives();
  }
}

TEST(DetectAnsi, LocalCallIsAnsiWithoutAsking) {
  testing::TestDoor call;
  call.door.caller.LocalMode = 1;
  DetectAnsi(call.door);
  EXPECT_EQ(call.door.caller.HasAnsi, -1);
  EXPECT_TRUE(call.opened_ports.empty());
}

}  // namespace
}  // namespace telvo
