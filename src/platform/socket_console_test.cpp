/*
 * Tests SocketConsole through a real ConsoleListener socket in a temporary directory with a fake
 * clock. Sysop plays telvo-console's end of the connection. Each attach is completed by a ReadKey
 * call, because ReadKey runs the console's Serve. The tests cover the first screen and key
 * decoding, takeover, a stalled sysop, programs on the shell pty, status publishing and stale
 * socket files.
 */
#include "platform/socket_console.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/console_address.h"
#include "platform/console_protocol.h"
#include "platform/fake_clock.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

// The other end of the socket, as telvo-console holds it. Everything the
// console sends goes out before its call returns, so reading never waits.
struct Sysop {
  explicit Sysop(const std::string& path) : fd(ConnectToConsole(path)) {}
  ~Sysop() {
    // ConnectToConsole leaves fd negative when it fails, so only real descriptors are closed.
    if (fd >= 0) close(fd);
    if (shell_terminal >= 0) close(shell_terminal);
  }
  void Say(ConsoleMessage kind, std::string_view body = "") const {
    SendConsoleMessage(fd, kind, body, -1, true);
  }
  // Every message waiting, in order.
  std::vector<ReceivedMessage> Hear() {
    std::vector<ReceivedMessage> heard;
    ReceivedMessage message;
    // last keeps the outcome that ended the loop, so tests can see kClosed after being refused.
    while ((last = ReceiveConsoleMessage(fd, message)) ==
           ReceiveOutcome::kMessage) {
      heard.push_back(message);
      // Kept open as telvo-console keeps it: closing it hangs the pty up.
      if (message.fd >= 0 && shell_terminal < 0) {
        shell_terminal = message.fd;
      } else if (message.fd >= 0) {
        close(message.fd);
      }
    }
    return heard;
  }
  // The screen bytes among what is waiting.
  std::string Screen() {
    std::string bytes;
    for (const ReceivedMessage& message : Hear()) {
      if (message.kind == ConsoleMessage::kScreen) bytes += message.body;
    }
    return bytes;
  }
  int fd;
  int shell_terminal = -1;
  ReceiveOutcome last = ReceiveOutcome::kNothing;
};

class SocketConsoleTest : public ::testing::Test {
 protected:
  SocketConsoleTest() {
    std::string error;
    auto listener = ConsoleListener::Open(socket_path, error);
    EXPECT_NE(listener, nullptr) << error;
    // The lambda captures this, so a test that changes status is seen at the next publish.
    console = std::make_unique<SocketConsole>(std::move(listener), clock,
                                              [this] { return status; });
  }

  // A sysop attached, with the greeting and first screen already read.
  std::unique_ptr<Sysop> Attach(std::string_view how = "") {
    auto sysop = std::make_unique<Sysop>(socket_path);
    sysop->Say(ConsoleMessage::kAttach, how);
    // One ReadKey accepts the connection and handles its attach request, which was already sent;
    // there are no keys yet, so it returns "".
    EXPECT_EQ(console->ReadKey(), "");
    return sysop;
  }

  testing::TempDir dir;
  std::string socket_path = dir / "telvo-console.sock";
  FakeClock clock;
  NodeStatus status{
      .node = 3, .caller = "Ann Smith", .minutes_left = 45, .activity = "menu"};
  std::unique_ptr<SocketConsole> console;
};

TEST_F(SocketConsoleTest, AttachGetsTheWholeScreenThenUpdatesAndGivesKeys) {
  console->Write("Your Choice?");
  console->PutGlyphs(25, 60, "HOME=Help", 0x1F);
  console->MoveCursor(1, 13);
  struct stat made;
  ASSERT_EQ(stat(socket_path.c_str(), &made), 0);
  // The listener creates the socket with owner-only permissions.
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  EXPECT_FALSE(console->Attached());
  EXPECT_EQ(console->TerminalFd(), -1);

  auto sysop = Attach();
  std::vector<ReceivedMessage> heard = sysop->Hear();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0].kind, ConsoleMessage::kAttached);
  EXPECT_GE(heard[0].fd, 0);  // the shell's terminal
  ASSERT_EQ(heard[1].kind, ConsoleMessage::kScreen);
  // The first screen message opens with the takeover sequence and then carries the whole model.
  EXPECT_EQ(heard[1].body.find(ScreenRenderer::kTakeOver), 0u);
  EXPECT_NE(heard[1].body.find("Your Choice?"), std::string::npos);
  EXPECT_NE(heard[1].body.find("\x1b[0;97;44mHOME=Help"), std::string::npos);
  EXPECT_TRUE(console->Attached());
  EXPECT_TRUE(isatty(console->TerminalFd()));

  console->Write(" 3");
  // Updates go out before Write returns.
  EXPECT_NE(sysop->Screen().find(" 3"), std::string::npos);

  // Page Up, in two pieces, and a plain key.
  sysop->Say(ConsoleMessage::kKeys, "\x1b[5");
  sysop->Say(ConsoleMessage::kKeys, "~x");
  EXPECT_EQ(console->ReadKey(), std::string("\0I", 2));
  EXPECT_EQ(console->ReadKey(), "x");
  EXPECT_EQ(console->ReadKey(), "");

  // Closing the connection detaches; the console goes on with its model.
  sysop.reset();
  // This ReadKey reads kClosed and detaches.
  console->ReadKey();
  EXPECT_FALSE(console->Attached());
  console->Write("!");
  // The model kept every write made before, during and after the attachment.
  EXPECT_EQ(RowText(*console, 1).substr(0, 15), "Your Choice? 3!");
}

TEST_F(SocketConsoleTest, OneSysopAtATimeUnlessTheNextTakesOver) {
  // A fixed time makes the busy reply's since field predictable.
  clock.Set({2026, 12, 12, 10, 7, 0});
  auto first = Attach();
  first->Hear();

  auto second = Attach();
  std::vector<ReceivedMessage> heard = second->Hear();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, ConsoleMessage::kBusy);
  EXPECT_EQ(heard[0].body, UserName(geteuid()) + "\t2026-12-12 10:07");
  // The console closed the second connection after its single kBusy message.
  EXPECT_EQ(second->last, ReceiveOutcome::kClosed);

  // "take" as the attach body asks to take over.
  auto third = Attach("take");
  heard = first->Hear();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, ConsoleMessage::kRefused);
  EXPECT_EQ(heard[0].body, "taken over by " + UserName(geteuid()));
  EXPECT_EQ(first->last, ReceiveOutcome::kClosed);
  heard = third->Hear();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].kind, ConsoleMessage::kAttached);

  // The keys are the new sysop's.
  third->Say(ConsoleMessage::kKeys, "y");
  EXPECT_EQ(console->ReadKey(), "y");
}

TEST_F(SocketConsoleTest, AStoppedSysopNeverHoldsTheDoorAndIsRepaintedLater) {
  auto sysop = Attach();
  sysop->Hear();
  // Far more than the socket holds, while the sysop reads nothing.
  std::size_t written = 0;
  // Far more than the socket buffer holds; each Write returns anyway because Send stops at kFull.
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r\n";
    console->Write(line);
    written += line.size();
  }
  EXPECT_TRUE(console->Attached());
  const std::string backlog = sysop->Screen();
  EXPECT_LT(backlog.size(), written);
  // Updates dropped after the socket filled never reach the sysop.
  EXPECT_EQ(backlog.find("line 19999"), std::string::npos);

  // Drained, the socket has room: the next look at the keyboard repaints.
  console->ReadKey();
  const std::string repaint = sysop->Screen();
  EXPECT_NE(repaint.find("line 19999"), std::string::npos);
  EXPECT_NE(repaint.find("line 19990"), std::string::npos);
  console->Write("after");
  // After the catch-up, updates flow again.
  EXPECT_NE(sysop->Screen().find("after"), std::string::npos);
}

TEST_F(SocketConsoleTest, AProgramOnTheShellTerminalHoldsTheKeyboard) {
  auto sysop = Attach();
  sysop->Hear();
  // The epoll descriptor, which must come back unchanged after Resume.
  const int key_fd = console->KeyFd();
  ASSERT_GE(key_fd, 0);

  console->Suspend();
  std::vector<ReceivedMessage> heard = sysop->Hear();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].body.find(ScreenRenderer::kGiveBack), 0u);
  EXPECT_EQ(heard[1].kind, ConsoleMessage::kProgramStarts);
  // While suspended the door's waits do not watch the socket.
  EXPECT_EQ(console->KeyFd(), -1);
  sysop->Say(ConsoleMessage::kKeys, "q");
  // The key stays in the socket, because ReadKey does not serve it while suspended.
  EXPECT_EQ(console->ReadKey(), "");

  console->Resume();
  heard = sysop->Hear();
  ASSERT_EQ(heard.size(), 2u);
  // kProgramEnded comes before the takeover repaint.
  EXPECT_EQ(heard[0].kind, ConsoleMessage::kProgramEnded);
  EXPECT_EQ(heard[1].body.find(ScreenRenderer::kTakeOver), 0u);
  EXPECT_EQ(console->KeyFd(), key_fd);
  // The key sent during the program is read after Resume.
  EXPECT_EQ(console->ReadKey(), "q");
}

TEST_F(SocketConsoleTest, PublishesTheCallsStatusAndTidiesUpAtTheEnd) {
  const std::string status_path = socket_path + ".status";
  // The constructor has already written the tab-separated status.
  EXPECT_EQ(dir.Read("telvo-console.sock.status"), "3\tAnn Smith\t45\tmenu\n");

  // At most once a second.
  status.activity = "chat";
  console->ReadKey();
  // Less than a second has passed, so the new activity is not published yet.
  EXPECT_EQ(dir.Read("telvo-console.sock.status"), "3\tAnn Smith\t45\tmenu\n");
  clock.Advance(Clock::Millis(1000));
  console->ReadKey();
  EXPECT_EQ(dir.Read("telvo-console.sock.status"), "3\tAnn Smith\t45\tchat\n");

  auto sysop = Attach();
  sysop->Hear();
  // Destroying the console closes the sysop's connection and removes both files.
  console.reset();
  sysop->Hear();
  EXPECT_EQ(sysop->last, ReceiveOutcome::kClosed);
  EXPECT_FALSE(std::filesystem::exists(socket_path));
  EXPECT_FALSE(std::filesystem::exists(status_path));
}

TEST(ConsoleListener, ReplacesAStaleSocketButNeverALiveOne) {
  testing::TempDir dir;
  const std::string path = dir / "telvo-console.sock";
  {
    // A door that was killed leaves its socket file behind.
    const int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(
        bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing without unlinking leaves the socket file behind, with nothing listening.
    close(stale);
  }
  std::string error;
  auto listener = ConsoleListener::Open(path, error);
  ASSERT_NE(listener, nullptr) << error;
  // A successful connect shows the replaced socket is live.
  const int live = ConnectToConsole(path);
  EXPECT_GE(live, 0);
  if (live >= 0) close(live);

  // A live socket is refused and left in place.
  EXPECT_EQ(ConsoleListener::Open(path, error), nullptr);
  EXPECT_NE(error.find("another door"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(path));

  dir.Write("plain", "not a socket");
  // A path that is not a socket is refused, and its contents are left alone.
  EXPECT_EQ(ConsoleListener::Open(dir / "plain", error), nullptr);
  EXPECT_EQ(dir.Read("plain"), "not a socket");
}

}  // namespace
}  // namespace telvo
