// Uploads over the caller's line as a caller with a real terminal program
// makes them: the demo node's batch files receive, the caller's side runs the
// lrzsz sender on the test's end of the socket.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "demo_node.h"
#include "door_process.h"
#include "files/paths.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

constexpr std::string_view kPause = "Press <ENTER> to Continue";
constexpr std::string_view kUploadPrompt =
    "Enter Name + Extension of ASCII File to Upload :";

class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT", "XMDCRC.BAT",
          "XMD1K.BAT", "XM1KG.BAT", "YMD.BAT", "YMD1KG.BAT", "ZMD.BAT"}) {
      std::filesystem::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name,
                                 node / name);
    }
    WriteDoorSys(node);
    WriteConfiguration(node);
  }

  std::unique_ptr<DoorProcess> CallToMenu() {
    DoorOptions options;
    options.arguments = {"TELVO.CFG"};
    auto door = std::make_unique<DoorProcess>(node.path(), options);
    EXPECT_TRUE(door->CallerSees(kPause));
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("IMPORTANT NOTICE"));
    door->CallerTypes("\r");
    EXPECT_TRUE(door->CallerSees("Your Choice?"));
    return door;
  }

  // Menu key 5, then the protocol's number; back at the redrawn menu.
  static void ChooseProtocol(DoorProcess& door, char protocol) {
    door.CallerTypes("5");
    ASSERT_TRUE(door.CallerSees("Make Your Selection :"));
    door.CallerTypes(std::string(1, protocol));
    ASSERT_TRUE(door.PumpUntil([&] {
      return door.caller_screen().Shows("Your Choice?") &&
             !door.caller_screen().Shows("Make Your Selection");
    }));
  }

  // The caller's terminal program sends the file once the door says so. The
  // harness does not read meanwhile: every byte is the transfer's.
  static int SendFile(DoorProcess& door, std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(60);  // a transfer that hangs ends the program, not the test run
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(door.caller_fd(), 0);
      dup2(door.caller_fd(), 1);
      dup2(null_fd, 2);
      execvp(args[0], args.data());
      _exit(127);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Whether the door has redrawn its menu since the caller's program took
  // over the line at `mark` (a count of caller bytes). The raw bytes are
  // looked at, not the screen: a caller's program may still be reading for a
  // moment after its transfer and take the start of the redraw, clear-screen
  // included, as real terminal programs do.
  static bool BackAtMenu(DoorProcess& door, std::size_t mark) {
    return door.PumpUntil([&] {
      return door.caller_bytes().find("Your Choice? ", mark) !=
             std::string::npos;
    });
  }

  // The node directory's file under the name the door recorded, any case.
  std::string Received(const std::string& name) {
    return node.Read(
        std::filesystem::path(ResolvePath(node / name)).filename());
  }

  std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  }

  telvo::testing::TempDir node;
  telvo::testing::TempDir outside;  // the caller's own disk
  std::minstd_rand random{20261212u};
};

TEST_F(UploadTest, ZmodemAndXmodemUploadsArriveByteForByte) {
  auto door = CallToMenu();

  // A name that could reach outside the node directory is refused before
  // anything runs.
  door->CallerTypes("1");
  ASSERT_TRUE(door->CallerSees(kUploadPrompt));
  door->CallerTypes("../x\r");
  ASSERT_TRUE(
      door->CallerSees("Please give just a file name, such as LETTER.TXT,"));
  door->CallerTypes("\r");
  ASSERT_TRUE(door->PumpUntil(
      [&] { return !door->caller_screen().Shows("Please give"); }));

  ChooseProtocol(*door, '6');
  const std::string letter = RandomBytes(70001);
  outside.Write("letter.txt", letter);
  door->CallerTypes("1");
  ASSERT_TRUE(door->CallerSees(kUploadPrompt));
  door->CallerTypes("letter.txt\r");
  ASSERT_TRUE(door->CallerSees("Upload LETTER.TXT now, using Zmodem"));
  std::size_t mark = door->caller_bytes().size();
  EXPECT_EQ(SendFile(*door, {"sz", "-b", "-q", outside / "letter.txt"}), 0);
  ASSERT_TRUE(BackAtMenu(*door, mark));
  EXPECT_EQ(Received("LETTER.TXT"), letter);

  // XMODEM pads its last block, so this file is whole blocks long.
  ChooseProtocol(*door, '1');
  const std::string scan = RandomBytes(64 * 128);
  outside.Write("scan.txt", scan);
  door->CallerTypes("1");
  ASSERT_TRUE(door->CallerSees(kUploadPrompt));
  door->CallerTypes("scan.txt\r");
  ASSERT_TRUE(door->CallerSees("Upload SCAN.TXT now, using Xmodem CRC"));
  mark = door->caller_bytes().size();
  EXPECT_EQ(SendFile(*door, {"sx", "-b", "-q", outside / "scan.txt"}), 0);
  ASSERT_TRUE(BackAtMenu(*door, mark));
  EXPECT_EQ(Received("SCAN.TXT"), scan);

  // The door has its line back: the menu answers the caller's keys.
  door->CallerTypes("Q");
  EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
  EXPECT_EQ(door->WaitForExit(), 0);
}

// A caller who types the name in capitals gets the file they named: H, P, K
// and M are letters unless a NUL comes before them, as it does for the cursor
// keys of a DOORWAY terminal, which still move the menu's bar.
TEST_F(UploadTest, ANameTypedInCapitalsIsTheNameUploaded) {
  auto door = CallToMenu();
  const TerminalScreen& screen = door->caller_screen();
  door->CallerTypes(std::string("\0P", 2));
  ASSERT_TRUE(door->PumpUntil([&] { return screen.BackgroundAt(5, 28) == 7; }));

  ChooseProtocol(*door, '6');
  const std::string report = RandomBytes(5000);
  outside.Write("REPORT.TXT", report);
  door->CallerTypes("1");
  ASSERT_TRUE(door->CallerSees(kUploadPrompt));
  door->CallerTypes("REPORT.TXT\r");
  ASSERT_TRUE(door->CallerSees("Upload REPORT.TXT now, using Zmodem"))
      << screen.Text();
  const std::size_t mark = door->caller_bytes().size();
  EXPECT_EQ(SendFile(*door, {"sz", "-b", "-q", outside / "REPORT.TXT"}), 0);
  ASSERT_TRUE(BackAtMenu(*door, mark));
  EXPECT_EQ(Received("REPORT.TXT"), report);
  EXPECT_FALSE(std::filesystem::exists(node / "DOWN"));

  door->CallerTypes("Q");
  EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
  EXPECT_EQ(door->WaitForExit(), 0);
}

}  // namespace
}  // namespace telvo::e2e
