// A board with nobody at the machine: the door serves its console on a
// socket and the sysop attaches with telvo-console from a terminal of their
// own, sees the call, presses the sysop keys, chats, and leaves again.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "console_client_process.h"
#include "door_process.h"
#include "status_line_reading.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::JoinCrLf;
using telvo::testing::SampleDoorSys;

constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kPageUp = "\x1b[5~";
constexpr std::string_view kF5 = "\x1b[15~";
constexpr std::string_view kF10 = "\x1b[21~";
constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kDetach = "\x1d";
constexpr std::string_view kShellPrompt = "sysop-shell>";
constexpr uid_t kNobody = 65534;

class ConsoleSocketTest : public ::testing::Test {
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

  // A remote call on COM2 with the console on the node's socket, answered up
  // to the menu.
  std::unique_ptr<DoorProcess> CallAtMenu() {
    auto door = std::make_unique<DoorProcess>(
        node.path(),
        DoorOptions{.arguments = {"TELVO.CFG"},
                    .environment = {{"TELVO_CONSOLE", "socket"},
                                    {"PS1", std::string(kShellPrompt)},
                                    {"TZ", "UTC0"}},
                    .console = false});
    for (const char* step :
         {"Online Faxing Provided By:", "IMPORTANT NOTICE"}) {
      EXPECT_TRUE(door->CallerSees(step));
      EXPECT_TRUE(door->CallerSees("Press <ENTER> to Continue"));
      door->CallerTypes("\r");
    }
    EXPECT_TRUE(door->CallerSees("Your Choice?"));
    return door;
  }

  // Keeps the call going while the sysop's screen fills in.
  bool SysopSees(DoorProcess& door, ConsoleClientProcess& sysop,
                 std::string_view text, int limit_ms = 15000) {
    return door.PumpUntil(
        [&] {
          sysop.Drain();
          return sysop.screen().Shows(text);
        },
        limit_ms);
  }

  std::optional<int> Ended(DoorProcess& door, ConsoleClientProcess& sysop) {
    std::optional<int> status;
    door.PumpUntil([&] { return (status = sysop.ExitStatus()).has_value(); });
    return status;
  }

  void WaitForQuietSpell(DoorProcess& door) {
    ASSERT_TRUE(door.PumpUntil(
        [] {
          const std::time_t now = std::time(nullptr);
          for (int ahead = 0; ahead <= 5; ++ahead) {
            if (RefreshSecond(now + ahead)) return false;
          }
          return true;
        },
        40000));
  }

  // What telvo-console --list prints for the node's directory.
  std::string Listing() {
    ConsoleClientProcess list({"--list", node.path()});
    EXPECT_EQ(list.AwaitExit(10000), 0);
    return list.bytes();
  }

  std::string socket_path() const { return node / "telvo-console.sock"; }

  telvo::testing::TempDir node;
};

TEST_F(ConsoleSocketTest, ASysopAttachesActsChatsAndLeavesTheCallGoingOn) {
  auto door = CallAtMenu();
  struct stat made;
  ASSERT_EQ(stat(socket_path().c_str(), &made), 0);
  EXPECT_TRUE(S_ISSOCK(made.st_mode));
  EXPECT_EQ(made.st_mode & 0777, 0600u);

  // The whole screen on attach: the menu and the status line.
  auto sysop = std::make_unique<ConsoleClientProcess>(
      std::vector<std::string>{node.path()});
  ASSERT_TRUE(SysopSees(*door, *sysop, "Your Choice?"))
      << sysop->screen().Text();
  ASSERT_TRUE(door->PumpUntil([&] {
    sysop->Drain();
    return TimeBalance(sysop->screen()).has_value();
  })) << sysop->screen().Text();
  EXPECT_FALSE(SameModes(sysop->Modes(), sysop->modes_at_start()));

  // Home shows the help bar; Home again the status line.
  WaitForQuietSpell(*door);
  const std::size_t caller_had = door->caller_bytes().size();
  sysop->Types(kHome);
  ASSERT_TRUE(SysopSees(*door, *sysop, HelpBarKeys('N', 'Y', 'Y')))
      << sysop->screen().Text();
  sysop->Types(kHome);
  std::optional<int> balance;
  ASSERT_TRUE(door->PumpUntil([&] {
    sysop->Drain();
    return (balance = TimeBalance(sysop->screen())).has_value();
  })) << sysop->screen().Text();

  // Page Up gives five minutes.
  sysop->Types(kPageUp);
  EXPECT_TRUE(door->PumpUntil([&] {
    sysop->Drain();
    return TimeBalance(sysop->screen()) == *balance + 5;
  })) << sysop->screen().Row(25);
  EXPECT_EQ(door->caller_bytes().size(), caller_had);

  // F10: a chat, text both ways, and the listing says so.
  sysop->Types(kF10);
  ASSERT_TRUE(door->CallerSees("Sysop CHAT active at"));
  ASSERT_TRUE(SysopSees(*door, *sysop, "Sysop CHAT active at"));
  sysop->Types("Hello from afar");
  EXPECT_TRUE(door->CallerSees("Hello from afar"));
  EXPECT_TRUE(SysopSees(*door, *sysop, "Hello from afar"));
  door->CallerTypes("\rhi sysop");
  EXPECT_TRUE(SysopSees(*door, *sysop, "hi sysop")) << sysop->screen().Text();
  std::string listing;
  EXPECT_TRUE(door->PumpUntil([&] {
    listing = Listing();
    return listing.find("chat") != std::string::npos;
  })) << listing;
  EXPECT_NE(listing.find(socket_path()), std::string::npos) << listing;
  EXPECT_NE(listing.find("JOHN Q DOE"), std::string::npos) << listing;
  sysop->Types(kEsc);
  ASSERT_TRUE(door->CallerSees("Sysop CHAT ended at"));
  ASSERT_TRUE(SysopSees(*door, *sysop, "Sysop CHAT ended at"));

  // A second sysop is told who is there, and refused.
  ConsoleClientProcess second({node.path()});
  EXPECT_EQ(Ended(*door, second), 2);
  EXPECT_TRUE(second.screen().Shows("is attached to this node since"))
      << second.screen().Text();

  // --take detaches the first, whose terminal is as it was.
  ConsoleClientProcess third({"--take", node.path()});
  ASSERT_TRUE(SysopSees(*door, third, "Sysop CHAT ended at"))
      << third.screen().Text();
  EXPECT_EQ(Ended(*door, *sysop), 0);
  EXPECT_TRUE(sysop->screen().Shows("taken over by")) << sysop->screen().Text();
  EXPECT_TRUE(SameModes(sysop->Modes(), sysop->modes_at_start()));

  // Ctrl-] detaches; the call goes on without anybody watching.
  third.Types(kDetach);
  EXPECT_EQ(Ended(*door, third), 0);
  EXPECT_TRUE(SameModes(third.Modes(), third.modes_at_start()));
  door->CallerTypes("Q");
  EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
  EXPECT_FALSE(std::filesystem::exists(socket_path() + ".status"));
}

TEST_F(ConsoleSocketTest, F5RunsTheShellOnTheSysopsTerminal) {
  auto door = CallAtMenu();
  ConsoleClientProcess sysop({node.path()});
  ASSERT_TRUE(SysopSees(*door, sysop, "Your Choice?"));

  sysop.Types(kF5);
  EXPECT_TRUE(door->CallerSees("Sysop has exited to DOS ..."));
  ASSERT_TRUE(SysopSees(*door, sysop, kShellPrompt)) << sysop.screen().Text();
  sysop.Types("echo shell-ran > SHELLRAN.TXT; exit\r");
  EXPECT_TRUE(door->CallerSees("I'm back. Thanks for waiting!"));
  EXPECT_TRUE(SysopSees(*door, sysop, "I'm back. Thanks for waiting!"))
      << sysop.screen().Text();
  EXPECT_EQ(node.Read("SHELLRAN.TXT"), "shell-ran\n");

  // The keys are the door's again; closing the terminal detaches.
  sysop.Types(kF10);
  EXPECT_TRUE(door->CallerSees("Sysop CHAT active at"));
  sysop.HangUp();
  EXPECT_TRUE(door->PumpUntil([&] { return sysop.ExitStatus().has_value(); }));
  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
}

// The socket's mode keeps other users out; were it widened by hand, the
// door would still refuse them by their credentials.
TEST_F(ConsoleSocketTest, AnotherUserCannotAttach) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run telvo-console as another user";
  }
  auto door = CallAtMenu();
  ASSERT_EQ(chmod(node.path().c_str(), 0755), 0);

  ConsoleClientProcess kept_out({node.path()}, kNobody);
  EXPECT_EQ(Ended(*door, kept_out), 1);
  EXPECT_TRUE(kept_out.screen().Shows("Permission denied"))
      << kept_out.screen().Text();

  ASSERT_EQ(chmod(socket_path().c_str(), 0666), 0);
  ConsoleClientProcess refused({node.path()}, kNobody);
  EXPECT_EQ(Ended(*door, refused), 1);
  EXPECT_TRUE(refused.screen().Shows("refused: this node's console belongs to"))
      << refused.screen().Text();
  EXPECT_FALSE(refused.screen().Shows("Your Choice?"));

  door->CallerHangsUp();
  EXPECT_EQ(door->WaitForExit(), 0);
}

// Every ending of the door takes the socket with it.
TEST_F(ConsoleSocketTest, TheBoardsStopTakesTheSocketAway) {
  auto door = CallAtMenu();
  ASSERT_TRUE(std::filesystem::exists(socket_path()));
  door->Signal(SIGTERM);
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
}

}  // namespace
}  // namespace telvo::e2e
