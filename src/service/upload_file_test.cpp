#include "service/upload_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/paths.h"
#include "platform/fake_clock.h"
#include "platform/fd_line.h"
#include "platform/local_console.h"
#include "platform/process_programs.h"
#include "service/account_file.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using Argv = std::vector<std::string>;

// The caller's call as every test here needs it: remote, plenty of time,
// nothing to write back at the end.
void PrepareCaller(Door& door, std::int16_t hasAnsi) {
  CallerInfo& caller = door.caller;
  caller.HasAnsi = hasAnsi;
  caller.ColorOn = hasAnsi;
  caller.LocalDisplay = -1;
  caller.LocalMode = 0;
  caller.MinutesLeft = 60;
  caller.FullName = "B";
  caller.ComPort = 2;
  caller.DropFileType = kChainTxt;
  door.display.DoorStartMinute = 10 * 60;
  door.KeyboardTimeout = 240;
  door.ArrowKeyMode = 1;
}

// An ANSI caller whose account is record 2 of three; programs only recorded.
class UploadFileTest : public ::testing::Test {
 protected:
  UploadFileTest() {
    dir.Enter();
    PrepareCaller(call.door, -1);
    line = &call.GoRemote();
    AccountFile file;
    for (const char* name : {"A", "B", "C"}) file.Append(NewAccount(name));
    LookupAccount(service);
  }

  bool Shows(std::string_view text) const {
    for (int row = 1; row <= 23; ++row) {
      if (call.Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  testing::TempDir dir;
  testing::TestDoor call;
  RecordingLine* line = nullptr;
  FaxService service{call.door};
};

TEST_F(UploadFileTest,
       RunsTheProtocolsBatchFileWithThePortAndForXmodemTheName) {
  // The batch file is found in any letter case, and always in this directory.
  dir.Write("zmd.bat", "");
  const struct {
    std::int16_t protocol;
    std::int16_t port;
    std::string_view shown;
    Argv argv;
  } cases[] = {
      {1, 1, "Xmodem CRC", {"./XMDCRC.BAT", "1", "LETTER.TXT"}},
      {2, 2, "Xmodem-1K", {"./XMD1K.BAT", "2", "LETTER.TXT"}},
      {3, 0, "Xmodem-1K G", {"./XM1KG.BAT", "0", "LETTER.TXT"}},
      {4, 4, "Ymodem", {"./YMD.BAT", "4"}},
      {5, 3, "Ymodem-1K G", {"./YMD1KG.BAT", "3"}},
      {6, 1, "Zmodem", {"./zmd.bat", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    call.programs.runs.clear();
    service.AccountBuffer.Protocol = c.protocol;
    call.door.caller.ComPort = c.port;
    line->Queue(" letter.txt \r");
    UploadFile(service);

    EXPECT_EQ(service.UploadFileName, "LETTER.TXT");
    ASSERT_EQ(call.programs.runs.size(), 1u);
    EXPECT_EQ(call.programs.runs[0], c.argv);
    EXPECT_TRUE(Shows("Enter Name + Extension of ASCII File to Upload : "));
    EXPECT_TRUE(Shows("Upload LETTER.TXT now, using " + std::string(c.shown)));
  }
}

TEST_F(UploadFileTest, AnEmptyAnswerReturnsWithoutAWord) {
  service.UploadFileName = "OLD.TXT";
  service.AccountBuffer.Protocol = 6;
  for (std::string_view answer : {"\r", "   \r"}) {
    line->ClearSent();
    line->Queue(answer);
    UploadFile(service);
    EXPECT_EQ(service.UploadFileName, "OLD.TXT");
    EXPECT_TRUE(call.programs.runs.empty());
    EXPECT_EQ(line->sent().find("Press <ENTER>"), std::string::npos);
  }
}

// A refused name must never become UploadFileName: the fax dispatch sends
// that file and then deletes it.
TEST_F(UploadFileTest, RefusedNamesSayWhyAndChangeNothing) {
  dir.Write("Kept.txt", "the caller's earlier file");
  service.UploadFileName = "OLD.TXT";
  service.AccountBuffer.Protocol = 1;
  const struct {
    std::string_view typed;
    std::string_view message;
  } cases[] = {
      {"../x", "Please give just a file name, such as LETTER.TXT,"},
      {"/etc/passwd", "made of letters, digits, '.', '_' and '-'."},
      {"-rf", "Please give just a file name"},
      {"a;b", "Please give just a file name"},
      {"$(id)", "Please give just a file name"},
      {"my letter.txt", "Please give just a file name"},
      {"faxlocal.txt", "FAXLOCAL.TXT is one of the fax service's own files."},
      {"kept.txt", "A file named KEPT.TXT is already here."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    line->ClearSent();
    line->Queue(std::string(c.typed) + "\r\r");
    UploadFile(service);
    EXPECT_TRUE(Shows(c.message));
    EXPECT_NE(line->sent().find("to Continue"), std::string::npos);
    EXPECT_FALSE(line->DataReady()) << "the pause took its key";
    EXPECT_EQ(service.UploadFileName, "OLD.TXT");
    EXPECT_TRUE(call.programs.runs.empty());
  }
  EXPECT_EQ(dir.Read("Kept.txt"), "the caller's earlier file");
}

TEST_F(UploadFileTest, WithoutAProtocolTheMenuComesFirst) {
  service.AccountBuffer.Protocol = 0;
  WriteBackAccount(service);
  line->Queue("letter.txt\r8");
  UploadFile(service);
  EXPECT_TRUE(Shows("Make Your Selection :"));
  EXPECT_TRUE(call.programs.runs.empty());
  // The name is kept although nothing was received.
  EXPECT_EQ(service.UploadFileName, "LETTER.TXT");

  line->Queue("letter.txt\r6");
  UploadFile(service);
  ASSERT_EQ(call.programs.runs.size(), 1u);
  EXPECT_EQ(call.programs.runs[0], (Argv{"./ZMD.BAT", "2"}));
  EXPECT_EQ(AccountFile().Read(2).Protocol, 6);
}

// The demo's batch files with the real transfer programs: the caller's
// program runs in a child on the other end of the line, starting once the
// door has told the caller to begin, as a person would.
class UploadTransferTest : public ::testing::Test {
 protected:
  static constexpr const char* kBatchFiles[] = {"XMDCRC.BAT", "XMD1K.BAT",
                                                "XM1KG.BAT",  "YMD.BAT",
                                                "YMD1KG.BAT", "ZMD.BAT"};

  UploadTransferTest() {
    node.Enter();
    const std::filesystem::path demo = TELVO_DEMO_DIR;
    for (const char* name : kBatchFiles) {
      std::filesystem::copy_file(demo / name, node / name);
    }
    PrepareCaller(door, 0);
  }
  ~UploadTransferTest() override {
    door.ReleaseLine();
    if (door_fd >= 0) close(door_fd);
    if (caller_fd >= 0) close(caller_fd);
  }

  void Connect(int door_end, int caller_end) {
    door_fd = door_end;
    caller_fd = caller_end;
    door.line().Install(std::make_unique<FdLine>(door_fd, door_fd));
    door.OpenLine();
  }

  // Forks the caller's transfer program on the caller's end of the line. It
  // first reads what the door sends up to `marker`, so that it sees nothing
  // but the receiver's bytes; an alarm ends it if the door never gets there.
  // On a terminal the program gets a socket of its own that the child relays:
  // the two ends of a pty share one set of modes, and a real caller's program
  // would not be changing the door's.
  pid_t StartCaller(const std::string& marker, const Argv& argv, bool relay) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    alarm(60);
    std::string seen;
    while (seen.size() < marker.size() ||
           seen.compare(seen.size() - marker.size(), marker.size(), marker) !=
               0) {
      char c;
      if (read(caller_fd, &c, 1) != 1) _exit(90);
      seen += c;
    }
    int program_end = caller_fd;
    int pair[2] = {-1, -1};
    if (relay) {
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        _exit(91);
      program_end = pair[1];
    }
    const pid_t program = fork();
    if (program == 0) {
      const int null_fd = open("/dev/null", O_WRONLY);
      if (dup2(program_end, 0) < 0 || dup2(program_end, 1) < 0 ||
          dup2(null_fd, 2) < 0)
        _exit(91);
      execvp(args[0], args.data());
      _exit(92);
    }
    int status = 0;
    while (waitpid(program, &status, relay ? WNOHANG : 0) == 0) {
      pollfd fds[2] = {{caller_fd, POLLIN, 0}, {pair[0], POLLIN, 0}};
      if (poll(fds, 2, 100) <= 0) continue;
      char buffer[4096];
      for (int from = 0; from < 2; ++from) {
        if (!(fds[from].revents & POLLIN)) continue;
        const ssize_t got = read(fds[from].fd, buffer, sizeof buffer);
        const int to = from == 0 ? pair[0] : caller_fd;
        for (ssize_t sent = 0; got > 0 && sent < got;) {
          const ssize_t n = write(to, buffer + sent, got - sent);
          if (n <= 0) _exit(93);
          sent += n;
        }
      }
    }
    // What the program wrote last (ZMODEM's "OO") still goes to the door.
    for (pollfd rest{pair[0], POLLIN, 0}; relay && poll(&rest, 1, 0) > 0;) {
      char buffer[4096];
      const ssize_t got = read(pair[0], buffer, sizeof buffer);
      if (got <= 0 || write(caller_fd, buffer, got) != got) break;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 94);
  }

  // Types `typed` at the upload prompt and runs UploadFile while the caller's
  // program sends `source`; returns the caller program's exit status.
  int Upload(const std::string& typed, const std::string& shownProtocol,
             Argv sender, const std::string& source, bool relay = false) {
    const std::string answer = typed + "\r";
    EXPECT_EQ(write(caller_fd, answer.data(), answer.size()),
              static_cast<ssize_t>(answer.size()));
    sender.push_back(source);
    const pid_t caller =
        StartCaller("using " + shownProtocol + "\r\n", sender, relay);
    UploadFile(service);
    int status = -1;
    EXPECT_EQ(waitpid(caller, &status, 0), caller);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Random bytes, so that no transfer can get them right by accident.
  std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random_());
    return bytes;
  }

  testing::TempDir node;
  testing::TempDir outside;  // the caller's own disk
  ProcessPrograms programs;
  int door_fd = -1;
  int caller_fd = -1;
  testing::TestDoor call{{.programs = &programs}};
  Door& door = call.door;
  FaxService service{door};
  std::minstd_rand random_{20261212u};
};

TEST_F(UploadTransferTest, EveryDemoBatchFileReceivesOverASocket) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  // Some boards hand the line down non-blocking; the transfer programs need
  // it blocking, and the door gets its own mode back afterwards.
  ASSERT_EQ(fcntl(pair[0], F_SETFL, fcntl(pair[0], F_GETFL) | O_NONBLOCK), 0);
  Connect(pair[0], pair[1]);

  // XMODEM pads the last block, so its files are whole blocks long; the
  // batch protocols carry the length and must not pad.
  const struct {
    std::int16_t protocol;
    std::string shown;
    Argv sender;
    std::size_t size;
  } cases[] = {
      {1, "Xmodem CRC", {"sx", "-b", "-q"}, 40 * 128},
      {2, "Xmodem-1K", {"sx", "-b", "-k", "-q"}, 9 * 1024},
      {3, "Xmodem-1K G", {"sx", "-b", "-k", "-q"}, 3 * 128},
      {4, "Ymodem", {"sb", "-b", "-q"}, 5003},
      {5, "Ymodem-1K G", {"sb", "-b", "-k", "-q"}, 7777},
      {6, "Zmodem", {"sz", "-b", "-q"}, 100001},
  };
  std::set<std::string> expected(std::begin(kBatchFiles),
                                 std::end(kBatchFiles));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string name = "letter" + std::to_string(c.protocol) + ".txt";
    const std::string bytes = Bytes(c.size);
    outside.Write(name, bytes);
    // A sender's mode must not make the upload a program the door could run.
    chmod((outside / name).c_str(), 0755);
    service.AccountBuffer.Protocol = c.protocol;

    EXPECT_EQ(Upload(name, c.shown, c.sender, outside / name), 0);

    EXPECT_EQ(service.UploadFileName,
              "LETTER" + std::to_string(c.protocol) + ".TXT");
    const std::string received = ResolvePath(service.UploadFileName);
    EXPECT_EQ(node.Read(received), bytes);
    struct stat st;
    ASSERT_EQ(stat(received.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u);
    expected.insert(received);

    EXPECT_NE(fcntl(pair[0], F_GETFL) & O_NONBLOCK, 0);
    // The line is the door's again: a key typed now reaches it, and nothing
    // of the transfer is left over.
    ASSERT_EQ(write(caller_fd, "x", 1), 1);
    ASSERT_TRUE(door.line()->DataReady());
    EXPECT_EQ(door.line()->GetByte(), 'x');
    EXPECT_FALSE(door.line()->DataReady());
  }
  // Nothing else arrived, and no receiving directory was left behind.
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(node.path())) {
    found.insert(entry.path().filename());
  }
  EXPECT_EQ(found, expected);
}

// A board may hand the door a terminal instead: the transfer program changes
// its modes for the transfer, and the door must find it raw again afterwards.
TEST_F(UploadTransferTest, ZmodemOverATerminalLeavesItRaw) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  Connect(terminal, master);
  termios before;
  ASSERT_EQ(tcgetattr(terminal, &before), 0);
  ASSERT_EQ(before.c_lflag & (ICANON | ECHO), 0u) << "the door made it raw";

  const std::string bytes = Bytes(30000);
  outside.Write("letter.txt", bytes);
  service.AccountBuffer.Protocol = 6;
  EXPECT_EQ(Upload("letter.txt", "Zmodem", {"sz", "-b", "-q"},
                   outside / "letter.txt", true),
            0);
  EXPECT_EQ(node.Read(ResolvePath("LETTER.TXT")), bytes);

  termios after;
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

}  // namespace
}  // namespace telvo
