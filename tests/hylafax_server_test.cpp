// fax/bitfax-hylafax against a real HylaFAX server (Debian's hylafax-server),
// started for the test on loopback in a spool directory of its own. No modem
// is configured, so the job waits for one until the adapter's time limit
// removes it: the path a caller takes when the server cannot send.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "dropfiles/text_file.h"
#include "service/send_fax.h"
#include "smtp_sink.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kFaxDir = std::string(TELVO_DEMO_DIR) + "/../fax/";
constexpr char kSpoolTemplate[] = "/var/spool/hylafax";
constexpr char kServerConfig[] = "/etc/hylafax";

// A port on loopback that nobody listens on just now.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool connected =
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

pid_t Start(const std::vector<std::string>& args, const std::string& output) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(output.c_str(), "w", stdout) ||
        !freopen(output.c_str(), "a", stderr) ||
        !freopen("/dev/null", "r", stdin)) {
      _exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

class HylafaxServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scheduler and the protocol server change to the fax user
    // themselves, which only root may have them do.
    if (geteuid() != 0) GTEST_SKIP() << "the HylaFAX server needs root";
    if (!fs::exists("/usr/sbin/faxq") || !fs::exists("/usr/bin/sendfax"))
      GTEST_SKIP() << "hylafax-server is not installed";

    // The fax user must reach the spool through the scratch directory.
    chmod(dir.path().c_str(), 0755);
    const std::string prepare =
        "cp -a " + std::string(kSpoolTemplate) + " " + spool + " && cp -a " +
        kServerConfig + "/. " + spool + "/etc/ && printf '127.0.0.1\\n' >" +
        spool + "/etc/hosts.hfaxd && chown uucp:uucp " + spool +
        "/etc/hosts.hfaxd && chmod 600 " + spool + "/etc/hosts.hfaxd";
    ASSERT_EQ(std::system(prepare.c_str()), 0) << prepare;

    port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    scheduler = Start({"/usr/sbin/faxq", "-q", spool, "-D"}, dir / "faxq.out");
    protocol_server = Start({"/usr/sbin/hfaxd", "-q", spool, "-d", "-l",
                             "127.0.0.1", "-i", std::to_string(port)},
                            dir / "hfaxd.out");
    const timespec tick = {0, 10 * 1000 * 1000};
    for (int waited = 0; waited < 3000 && !Accepts(port); ++waited)
      nanosleep(&tick, nullptr);
    ASSERT_TRUE(Accepts(port)) << dir.Read("hfaxd.out");
    ASSERT_TRUE(fs::exists(spool + "/FIFO")) << dir.Read("faxq.out");

    fs::create_directory(dir / "node");
    fs::create_directory(dir / "home");
    dir.Write("home/.hylarc", "JobFmt: \"%j %a %s\"\n");
  }

  void TearDown() override {
    for (pid_t pid : {protocol_server, scheduler}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

  std::string Host() const { return "localhost:" + std::to_string(port); }

  // The server's send queue as faxstat lists it, one job to a line.
  std::string SendQueue() {
    return CommandOutput("HOME=" + dir / "home" + " faxstat -h " + Host() +
                         " -s 2>&1");
  }

  telvo::testing::TempDir dir;
  const std::string spool = dir / "spool";
  int port = 0;
  pid_t scheduler = -1;
  pid_t protocol_server = -1;
};

TEST_F(HylafaxServer, AJobWithoutAModemIsRemovedWhenTheWaitRunsOut) {
  // A DOS upload, end-of-file mark and all: the server's own text conversion
  // would refuse it.
  dir.Write("node/LETTER.TXT",
            "Dear Sir,\r\n\r\nThe parts arrived.\r\n\fPage two\r\n\x1a");
  const std::string run = "cd " + dir / "node" + " && HYLAFAX_HOST=" + Host() +
                          " BITFAX_WAIT_SECONDS=4 BITFAX_POLL_SECONDS=1 " +
                          kFaxDir +
                          "bitfax-hylafax -FLETTER.TXT -P5551234 >output 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string output = dir.Read("node/output");

  // Queued, then seen in the send queue by faxstat, then removed.
  std::smatch queued;
  ASSERT_TRUE(
      std::regex_search(output, queued, std::regex("request id is ([0-9]+)")))
      << output;
  const std::string job = queued[1];
  EXPECT_TRUE(
      std::regex_search(output, std::regex("\n" + job + " [A-Z]( |\n)")))
      << output;
  const std::vector<std::string> log = ReadTextLines(dir / "node/BITFAXTX.LOG");
  ASSERT_EQ(log.size(), 3u) << output;
  EXPECT_EQ(log[1], "Job " + job +
                        " to 5551234 had no verdict in time and was removed.");
  EXPECT_FALSE(BitfaxLineSaysSent(log[2]));
  EXPECT_EQ(log[2], "Result: FAILED");

  // Nothing is left to go out.
  const std::string queue = SendQueue();
  EXPECT_TRUE(queue.starts_with("HylaFAX scheduler")) << queue;
  EXPECT_FALSE(std::regex_search(queue, std::regex("\n" + job + " "))) << queue;
  EXPECT_FALSE(fs::exists(spool + "/sendq/q" + job));
  EXPECT_TRUE(fs::exists(spool + "/doneq/q" + job));
}

}  // namespace
}  // namespace telvo::e2e
