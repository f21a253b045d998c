// Eight nodes charge one shared account and one of their own 200 times each
// while a ninth, the sysop, deletes and re-creates accounts in front of theirs
// (so their records keep moving) and edits the shared one. At the end every
// account must hold exactly what its charges add up to: no update lost to
// another node's, to a deletion's copy or to a record that moved.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "service/account_file.h"

namespace telvo {
namespace {

constexpr int kChargers = 8;
constexpr int kRounds = 200;
// Accounts the sysop churns, all in front of the charged ones at the start;
// record numbers stay below 1000, which the sysop's prompts can reach.
constexpr int kTemps = 400;
constexpr std::int16_t kStartCredits = 30000;

// A node process with a pipe to its standard input and one from its output.
struct Node {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
};

Node Start(const std::string& dir, const std::vector<std::string>& args) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    static char program[] = ACCOUNT_STRESS_PROGRAM;
    argv.push_back(program);
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  return {pid, in[1], out[0]};
}

// The output up to and including the first line end, or all of it.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

// Closes the node's input, which tells it to end, and waits for it; its exit
// status (-1 for a signal) and what it wrote until then.
std::pair<int, std::string> Finish(Node& node) {
  if (node.input >= 0) close(node.input);
  node.input = -1;
  std::string rest;
  for (std::string line; !(line = ReadLine(node.output)).empty();) {
    rest += line;
  }
  close(node.output);
  int status = 0;
  while (waitpid(node.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, rest};
}

AccountRecord Funded(const std::string& name) {
  AccountRecord record = NewAccount(name);
  record.PageCredits = kStartCredits;
  return record;
}

std::string Trimmed(const std::string& name) {
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// Runs the nodes in a fresh directory under root and checks the accounts.
void Stress(const std::string& root) {
  std::string path = root + "/telvo-stress-XXXXXX";
  ASSERT_NE(mkdtemp(path.data()), nullptr) << root;
  struct Cleanup {
    std::filesystem::path old = std::filesystem::current_path();
    std::string dir;
    ~Cleanup() {
      std::filesystem::current_path(old);
      std::filesystem::remove_all(dir);
    }
  } cleanup{.dir = path};
  std::filesystem::current_path(path);

  {
    AccountFile file;
    for (int t = 0; t < kTemps; ++t) {
      file.Append(NewAccount("TEMP" + std::to_string(t)));
    }
    file.Append(Funded("SHARED"));
    for (int c = 1; c <= kChargers; ++c) {
      file.Append(Funded("NODE" + std::to_string(c)));
    }
    file.Append(NewAccount("SYSOP"));
  }

  const auto start = std::chrono::steady_clock::now();
  Node sysop = Start(path, {"sysop"});
  const std::string ready = ReadLine(sysop.output);
  if (ready != "ready\n") {
    FAIL() << "the sysop did not start: " << ready << Finish(sysop).second;
  }
  std::vector<Node> chargers;
  for (int c = 1; c <= kChargers; ++c) {
    chargers.push_back(Start(
        path, {"charge", "NODE" + std::to_string(c), std::to_string(kRounds)}));
  }
  // They start together, as their inputs close.
  for (Node& charger : chargers) {
    close(charger.input);
    charger.input = -1;
  }
  for (Node& charger : chargers) {
    EXPECT_EQ(Finish(charger),
              std::make_pair(0, "charged " + std::to_string(kRounds) + "\n"));
  }
  const auto charged = std::chrono::steady_clock::now();
  const auto [sysopStatus, rounds] = Finish(sysop);
  EXPECT_EQ(sysopStatus, 0);

  int pages = 0;  // what one node charges to each of its two accounts
  for (int k = 0; k < kRounds; ++k) pages += k % 3 + 1;
  const std::int16_t lastProtocol = ((kRounds - 1) / 20) % 6 + 1;

  std::map<std::string, AccountRecord> accounts;
  AccountFile file;
  const std::int32_t count = file.Count();
  for (std::int32_t n = 1; n <= count; ++n) {
    const AccountRecord record = file.Read(n);
    EXPECT_TRUE(accounts.emplace(Trimmed(record.Name), record).second)
        << "twice: " << record.Name;
  }
  EXPECT_EQ(count, kTemps + kChargers + 2);

  const AccountRecord& shared = accounts["SHARED"];
  EXPECT_EQ(shared.PagesSent, kChargers * pages);
  EXPECT_EQ(shared.PageCredits, kStartCredits - kChargers * pages);
  EXPECT_EQ(shared.LongDistance, 'Y');  // the sysop's edit
  for (int c = 1; c <= kChargers; ++c) {
    SCOPED_TRACE(c);
    const AccountRecord& own = accounts["NODE" + std::to_string(c)];
    EXPECT_EQ(own.PagesSent, pages);
    EXPECT_EQ(own.PageCredits, kStartCredits - pages);
    EXPECT_EQ(own.Protocol, lastProtocol);
  }
  for (int t = 0; t < kTemps; ++t) {
    EXPECT_EQ(accounts.count("TEMP" + std::to_string(t)), 1u) << t;
  }
  EXPECT_EQ(accounts.count("SYSOP"), 1u);

  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  std::printf(
      "[ figures  ] under %s: %d nodes x %d rounds, %d charges in %lld ms; "
      "sysop %s",
      root.c_str(), kChargers, kRounds, kChargers * kRounds * 2,
      static_cast<long long>(
          duration_cast<milliseconds>(charged - start).count()),
      rounds.c_str());
}

// On the disk every deletion waits for its flushes, so the sysop moves the
// records a few times while the nodes charge.
TEST(AccountStress, EveryChargeCountsOnDisk) { Stress("/tmp"); }

// In memory the flushes cost nothing and the sysop moves the charged records
// hundreds of times under the nodes' feet.
TEST(AccountStress, EveryChargeCountsInMemory) {
  if (!std::filesystem::is_directory("/dev/shm")) {
    GTEST_SKIP() << "no /dev/shm";
  }
  Stress("/dev/shm");
}

}  // namespace
}  // namespace telvo
