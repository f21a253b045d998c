// A door killed outright (SIGKILL: no handler, no destructor runs) in the
// middle of writing leaves every file whole, the old version or the new one,
// and no lock behind; a full disk leaves DOOR.SYS and FAXUSER.DAT as they were
// and is reported as Disk Full.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dropfiles/caller_info.h"
#include "dropfiles/door_sys.h"
#include "lowlevel/run_time_error.h"
#include "service/account_file.h"
#include "service/fax_charge.h"
#include "service/main_program.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

constexpr int kKills = 15;

// Runs write(0), write(1) ... in a child that reports each finished write with
// a byte on a pipe, and kills it with SIGKILL once `after` are reported, in
// the middle of the next. Returns how many writes the child finished.
int KillDuringWrites(int after, const std::function<void(int)>& write) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return 0;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
      for (int i = 0;; ++i) {
        write(i);
        const char done = 1;
        if (::write(report[1], &done, 1) != 1) _exit(3);
      }
    } catch (...) {
      _exit(2);
    }
  }
  close(report[1]);
  int done = 0;
  char byte;
  while (done < after && read(report[0], &byte, 1) == 1) ++done;
  kill(pid, SIGKILL);
  while (read(report[0], &byte, 1) == 1) ++done;
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer failed on its own, status " << status;
  return done;
}

// The kind of lock that another node would find on the file, F_UNLCK for none.
short LockLeft(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const int result = fcntl(fd, F_OFD_GETLK, &probe);
  close(fd);
  return result == 0 ? probe.l_type : -1;
}

std::string Name(int n) { return "KEEP" + std::to_string(n); }

std::string Accounts(const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) {
    bytes += EncodeAccountRecord(NewAccount(name));
  }
  return bytes;
}

// A caller's door in the current directory, its account looked up.
struct Caller {
  explicit Caller(const std::string& name) {
    call.door.caller.FullName = name;
    LookupAccount(service);
  }
  testing::TestDoor call;
  FaxService service{call.door};
};

class FileFaults : public ::testing::Test {
 protected:
  FileFaults() { dir.Enter(); }
  testing::TempDir dir;
};

TEST_F(FileFaults, DoorSysIsOldOrNewWhereverTheWriterDies) {
  dir.Write("DOOR.SYS", testing::JoinCrLf(testing::SampleDoorSys()));
  CallerInfo caller;
  caller.DropFilePath = "DOOR.SYS";
  GetDoorSys(caller);
  // What the writer leaves for a given time left, made aside for comparison.
  testing::TempDir aside;
  auto version = [&](int timeLeft) {
    CallerInfo copy = caller;
    copy.DropFilePath = aside / "DOOR.SYS";
    copy.TimeLeft = static_cast<std::int16_t>(timeLeft);
    PutDoorSys(copy);
    return aside.Read("DOOR.SYS");
  };

  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    const std::string before = dir.Read("DOOR.SYS");
    const int base = 100 * (kill + 1);
    const int done = KillDuringWrites(1 + kill % 4, [&](int i) {
      CallerInfo copy = caller;
      copy.TimeLeft = static_cast<std::int16_t>(base + i);
      PutDoorSys(copy);
    });
    const std::string now = dir.Read("DOOR.SYS");
    EXPECT_TRUE(now == (done == 0 ? before : version(base + done - 1)) ||
                now == version(base + done))
        << now;
  }
}

// Each round deletes the account VICTIM, which the caller VICTIM then gets
// back at the end of the file, as its own lookup makes it anew: FAXUSER.DAT is
// replaced whole every time, 2000 records of it.
TEST_F(FileFaults, FaxuserDatIsOldOrNewWhereverADeletionDies) {
  std::vector<std::string> keep;
  for (int n = 0; n < 2000; ++n) keep.push_back(Name(n));
  std::vector<std::string> first = {"VICTIM"};
  first.insert(first.end(), keep.begin(), keep.end());
  dir.Write("FAXUSER.DAT", Accounts(first));
  std::vector<std::string> last = keep;
  last.push_back("VICTIM");

  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    KillDuringWrites(1 + kill % 4, [&](int) {
      Caller victim("VICTIM");
      DeleteAccountRecord(victim.service,
                          {.number = victim.service.AccountRecNo,
                           .file = victim.service.AccountRecNoFile,
                           .name = AccountName("VICTIM")});
    });
    // Between the deletion and the lookup the file rightly has no VICTIM.
    const std::string now = dir.Read("FAXUSER.DAT");
    EXPECT_TRUE(now == Accounts(first) || now == Accounts(keep) ||
                now == Accounts(last))
        << now.size() << " bytes";
    if (dir.Exists("FAXUSER.BAK")) {
      const std::string backup = dir.Read("FAXUSER.BAK");
      EXPECT_TRUE(backup == Accounts(first) || backup == Accounts(last))
          << backup.size() << " bytes";
    }
    EXPECT_EQ(LockLeft(dir / "FAXUSER.DAT"), F_UNLCK);
  }
}

// Each round charges one page: a whole record has its credits and its sent
// count moved together, and its neighbours are untouched.
TEST_F(FileFaults, AnAccountIsOldOrNewWhereverAChargeDies) {
  AccountRecord payer = NewAccount("PAYER");
  payer.PageCredits = 30000;
  dir.Write("FAXUSER.DAT", Accounts({Name(1)}) + EncodeAccountRecord(payer) +
                               Accounts({Name(3)}));
  int charged = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    const int done = KillDuringWrites(1 + kill % 4, [&](int) {
      Caller caller("PAYER");
      ChargeFax(caller.service, 1, true);
    });
    const AccountRecord now = AccountFile().Read(2);
    EXPECT_TRUE(now.PagesSent == charged + done ||
                now.PagesSent == charged + done + 1)
        << now.PagesSent;
    EXPECT_EQ(now.PageCredits + now.PagesSent, 30000);
    charged = now.PagesSent;
    const std::string file = dir.Read("FAXUSER.DAT");
    EXPECT_EQ(file.size(), 3 * kAccountRecordSize);
    EXPECT_EQ(file.substr(0, kAccountRecordSize), Accounts({Name(1)}));
    EXPECT_EQ(file.substr(2 * kAccountRecordSize), Accounts({Name(3)}));
    EXPECT_EQ(LockLeft(dir / "FAXUSER.DAT"), F_UNLCK);
  }
}

// A small tmpfs mounted over dir, in a mount namespace of the child's own so
// that nothing outlives it; false where that cannot be had.
bool MountSmallDisk(const std::string& dir) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// Takes every byte left on the small disk.
void FillUp() {
  const int fd = open("FILLER", O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  close(fd);
}

// Where no disk can be mounted, a file size limit stands in: writes then fail
// with "file too large" rather than "no space".
void LimitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{.rlim_cur = 64, .rlim_max = 64};
  setrlimit(RLIMIT_FSIZE, &limit);
}

std::string Contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs in the child: writes DOOR.SYS and deletes an account once the disk is
// full, and says what became of them, one "key value" a line.
std::string WritesOnAFullDisk(const std::string& dir) {
  std::ostringstream report;
  const std::string way = MountSmallDisk(dir) ? "tmpfs" : "limit";
  report << "way " << way << "\n";
  if (chdir(dir.c_str()) != 0) return "no directory\n";
  const std::string doorSys = testing::JoinCrLf(testing::SampleDoorSys());
  std::string accounts;
  for (int n = 0; n < 20; ++n) accounts += Accounts({Name(n)});
  std::ofstream("DOOR.SYS", std::ios::binary) << doorSys;
  std::ofstream("FAXUSER.DAT", std::ios::binary) << accounts;
  if (way == "tmpfs") {
    FillUp();
  } else {
    LimitFileSize();
  }

  auto errorOf = [&](const std::function<void()>& body) -> std::string {
    try {
      body();
    } catch (const RunTimeError& error) {
      return std::to_string(error.number()) +
             (error.trap() == ErrorTrap::kReporter ? " reporter" : "");
    }
    return "none";
  };
  CallerInfo caller;
  caller.DropFilePath = "door.sys";  // the board's name for it, in any case
  report << "doorsys-error " << errorOf([&] {
    GetDoorSys(caller);
    caller.TimeLeft = 99;
    PutDoorSys(caller);
  }) << "\n";
  report << "doorsys-intact " << (Contents("DOOR.SYS") == doorSys) << "\n";

  report << "faxuser-error " << errorOf([&] {
    Caller sysop(Name(0));
    DeleteAccountRecord(sysop.service, {.number = 5,
                                        .file = AccountFile().Id(),
                                        .name = AccountName(Name(4))});
  }) << "\n";
  report << "faxuser-intact " << (Contents("FAXUSER.DAT") == accounts) << "\n";

  int others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename();
    if (name != "DOOR.SYS" && name != "FAXUSER.DAT" && name != "FILLER") {
      ++others;
    }
  }
  report << "left-behind " << others << "\n";
  return report.str();
}

TEST_F(FileFaults, AFullDiskLeavesDoorSysAndFaxuserDatIntact) {
  const std::string node = dir / "node";
  std::filesystem::create_directory(node);
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    std::string text;
    try {
      text = WritesOnAFullDisk(node);
    } catch (const std::exception& error) {
      text = std::string("failed ") + error.what() + "\n";
    }
    (void)!write(report[1], text.data(), text.size());
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(report[0]);
  waitpid(pid, nullptr, 0);

  std::map<std::string, std::string> seen;
  std::istringstream lines(text);
  for (std::string key, value; lines >> key && std::getline(lines, value);) {
    seen[key] = value.substr(1);
  }
  SCOPED_TRACE(text);
  // Disk Full, for the sysop through the error reporter; with only a size
  // limit to stand in, the system's "file too large" is a device error.
  const std::string full = seen["way"] == "tmpfs" ? "61" : "57";
  EXPECT_EQ(seen["doorsys-error"], full);
  EXPECT_EQ(seen["doorsys-intact"], "1");
  EXPECT_EQ(seen["faxuser-error"], full + " reporter");
  EXPECT_EQ(seen["faxuser-intact"], "1");
  EXPECT_EQ(seen["left-behind"], "0");
  std::printf("[ figures  ] full disk made by %s\n", seen["way"].c_str());
}

}  // namespace
}  // namespace telvo
