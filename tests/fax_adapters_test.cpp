// The fax programs a sysop installs as BITFAX: the demo's stand-in, which
// renders pages with the real efix, and the three adapters for real sending,
// each run against a fake of the program it drives (placed first on PATH).
// What the door will make of each run is judged the door's own way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dropfiles/text_file.h"
#include "errors/door_end.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/process_programs.h"
#include "platform/recording_line.h"
#include "service/account_file.h"
#include "service/send_fax.h"
#include "testing/service_caller.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kDemoBitfax = std::string(TELVO_DEMO_DIR) + "/BITFAX";
const std::string kEfaxAdapter =
    std::string(TELVO_DEMO_DIR) + "/../fax/bitfax-efax";
const std::string kHylafaxAdapter =
    std::string(TELVO_DEMO_DIR) + "/../fax/bitfax-hylafax";
const std::string kMailAdapter =
    std::string(TELVO_DEMO_DIR) + "/../fax/bitfax-mail";
const std::string kRenderer = std::string(TELVO_DEMO_DIR) + "/../fax/fax-pages";

// Each fake writes its arguments one to a line into FAKE_DIR/<name>.args.
constexpr std::string_view kFakeEfax = R"sh(#!/bin/sh
printf '%s\n' "$@" >"$FAKE_DIR/efax.args"
mkdir -p "$FAKE_DIR/pages"
seen=
for arg in "$@"; do
  [ -n "$seen" ] && cp "$arg" "$FAKE_DIR/pages/"
  [ "$arg" = -t ] && seen=number && continue
  [ "$seen" = number ] && seen=pages
done
exit "${FAKE_EFAX_EXIT:-0}"
)sh";

constexpr std::string_view kFakeSendfax = R"sh(#!/bin/sh
printf '%s\n' "$@" >"$FAKE_DIR/sendfax.args"
mkdir -p "$FAKE_DIR/pages"
for arg in "$@"; do
  [ -f "$arg" ] && cp "$arg" "$FAKE_DIR/pages/"
done
if [ "${FAKE_SENDFAX_EXIT:-0}" -ne 0 ]; then
  echo "sendfax: Can not reach server" >&2
  exit "$FAKE_SENDFAX_EXIT"
fi
echo "request id is 42 (group id 42) for host localhost (1 file)"
)sh";

// Answers with the next line of FAKE_DIR/states (the last one once they run
// out); "-" means the job is in neither queue.
constexpr std::string_view kFakeFaxstat = R"sh(#!/bin/sh
n=$(($(cat "$FAKE_DIR/faxstat.count" 2>/dev/null || echo 0) + 1))
echo "$n" >"$FAKE_DIR/faxstat.count"
printf '%s\n' "$@" >"$FAKE_DIR/faxstat.args"
cp "$HOME/.hylarc" "$FAKE_DIR/faxstat.hylarc"
echo "HylaFAX scheduler on localhost: Running"
echo "JID A Status"
echo "7 R another caller's job"
state=$(sed -n "${n}p" "$FAKE_DIR/states")
[ -n "$state" ] || state=$(tail -n 1 "$FAKE_DIR/states")
[ "$state" = - ] || echo "$state"
)sh";

constexpr std::string_view kFakeFaxrm = R"sh(#!/bin/sh
printf '%s\n' "$@" >"$FAKE_DIR/faxrm.args"
)sh";

// Both mailers keep their arguments and the mail; FAKE_MAIL_EXIT fails them
// with a server's answer.
constexpr std::string_view kFakeMailer = R"sh(#!/bin/sh
name=$(basename "$0")
printf '%s\n' "$@" >"$FAKE_DIR/$name.args"
cat >"$FAKE_DIR/$name.mail"
if [ "${FAKE_MAIL_EXIT:-0}" -ne 0 ]; then
  echo "$name: server message: 550 5.7.1 No fax for you" >&2
  exit "$FAKE_MAIL_EXIT"
fi
)sh";

using Lines = std::vector<std::string>;

// A node directory with LETTER.TXT, and a bin directory of fakes before the
// system's PATH.
class FaxAdapters : public ::testing::Test {
 protected:
  FaxAdapters() {
    fs::create_directory(node / "bin");
    fs::create_directory(node / "tmp");
    Fake("efax", kFakeEfax);
    Fake("sendfax", kFakeSendfax);
    Fake("faxstat", kFakeFaxstat);
    Fake("faxrm", kFakeFaxrm);
    Fake("msmtp", kFakeMailer);
    Fake("sendmail", kFakeMailer);
    node.Write("LETTER.TXT", "Dear Sir,\r\nThe parts arrived.\r\n\x1a");
  }

  void Fake(const std::string& name, std::string_view script) {
    node.Write("bin/" + name, std::string(script));
    fs::permissions(node / ("bin/" + name), fs::perms::owner_all);
  }

  // Runs the program in the node directory as the door does: an argument
  // vector, standard input from /dev/null. Returns the exit status.
  int Run(const std::string& program, const Lines& args,
          std::map<std::string, std::string> env = {}) {
    env["PATH"] = node / "bin:" + std::string(std::getenv("PATH"));
    env["FAKE_DIR"] = node.path();
    env["TMPDIR"] = node / "tmp";
    env["BITFAX_POLL_SECONDS"] = "0";
    std::vector<std::string> env_strings;
    for (const auto& [key, value] : env)
      env_strings.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_strings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string output = node / "output";

    const pid_t pid = fork();
    if (pid == 0) {
      const int null_fd = open("/dev/null", O_RDONLY);
      const int out_fd =
          open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (null_fd < 0 || out_fd < 0 || chdir(node.path().c_str()) != 0)
        _exit(126);
      dup2(null_fd, 0);
      dup2(out_fd, 1);
      dup2(out_fd, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }

  // The log's last line, and whether the door would count the fax as sent.
  std::string LastLogLine() {
    const Lines lines = ReadTextLines(node / "BITFAXTX.LOG");
    return lines.empty() ? "" : lines.back();
  }
  bool DoorCountsSent() { return BitfaxLineSaysSent(LastLogLine()); }

  Lines Args(const std::string& fake) {
    return node.Exists(fake + ".args") ? ReadTextLines(node / (fake + ".args"))
                                       : Lines{};
  }
  std::vector<std::string> Files(const std::string& dir,
                                 std::string_view suffix) {
    std::vector<std::string> names;
    if (!fs::exists(node / dir)) return names;
    for (const auto& entry : fs::directory_iterator(node / dir)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(suffix)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  bool StartsWith(const std::string& path, std::string_view magic) {
    return node.Read(path).starts_with(magic);
  }
  std::string Diagnostics() {
    return "program output:\n" + node.Read("output");
  }

  telvo::testing::TempDir node;
};

constexpr std::string_view kTiff = std::string_view("II*\0", 4);
constexpr std::string_view kPng = "\x89PNG";

TEST_F(FaxAdapters, DemoRendersEveryPageIntoTheOutbox) {
  // A form feed starts the second page.
  node.Write("LETTER.TXT", "Page one\r\n\fPage two\r\n");
  ASSERT_EQ(Run(kDemoBitfax, {"-FLETTER.TXT", "-P12155551234"}), 0);
  EXPECT_EQ(LastLogLine(), "Result: OK") << Diagnostics();
  EXPECT_TRUE(DoorCountsSent());

  const auto tiffs = Files("outbox", ".tif");
  const auto pngs = Files("outbox", ".png");
  ASSERT_EQ(tiffs.size(), 2u) << Diagnostics();
  ASSERT_EQ(pngs.size(), 2u);
  for (const std::string& name : tiffs) {
    EXPECT_NE(name.find("12155551234"), std::string::npos);
    EXPECT_TRUE(StartsWith("outbox/" + name, kTiff)) << name;
  }
  for (const std::string& name : pngs) {
    EXPECT_TRUE(StartsWith("outbox/" + name, kPng)) << name;
  }
  EXPECT_TRUE(Files("outbox", ".txt").empty());
}

// The same refusals in all four programs: a number that is not all digits
// (it is what a caller typed) or no file to send. Nothing is dialled, nothing
// rendered, and the door is told the fax did not go.
TEST_F(FaxAdapters, NonDigitNumbersAndMissingFilesAreRefused) {
  const Lines refused[] = {
      {"-FLETTER.TXT", "-P555;touch x"},
      {"-FLETTER.TXT", "-P$(touch x)"},
      {"-FLETTER.TXT", "-P-d"},
      {"-FLETTER.TXT", "-P"},
      {"-FLETTER.TXT"},
      {"-FNOSUCH.TXT", "-P5551234"},
      {"-F", "-P5551234"},
      {"-Fbin", "-P5551234"},
  };
  for (const std::string& program :
       {kDemoBitfax, kEfaxAdapter, kHylafaxAdapter, kMailAdapter}) {
    for (const Lines& args : refused) {
      SCOPED_TRACE(program + " " + ::testing::PrintToString(args));
      node.Write("BITFAXTX.LOG", "stale OK\r\n");
      EXPECT_EQ(Run(program, args), 0);
      EXPECT_EQ(LastLogLine(), "Result: FAILED") << Diagnostics();
      EXPECT_FALSE(DoorCountsSent());
      EXPECT_FALSE(node.Exists("x"));
      EXPECT_FALSE(node.Exists("outbox"));
      EXPECT_TRUE(Args("efax").empty());
      EXPECT_TRUE(Args("sendfax").empty());
      EXPECT_TRUE(Args("msmtp").empty());
    }
  }
}

// A sysop who copies only BITFAX into the node is told what is missing.
TEST_F(FaxAdapters, AnAdapterWithoutItsRendererSaysWhatIsMissing) {
  for (const std::string& program :
       {kDemoBitfax, kEfaxAdapter, kHylafaxAdapter, kMailAdapter}) {
    SCOPED_TRACE(program);
    fs::copy_file(program, node / "BITFAX",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(Run(node / "BITFAX", {"-FLETTER.TXT", "-P5551234"}), 0);
    const Lines log = ReadTextLines(node / "BITFAXTX.LOG");
    ASSERT_EQ(log.size(), 3u) << Diagnostics();
    EXPECT_NE(log[1].find("fax-pages"), std::string::npos) << log[1];
    EXPECT_EQ(log[2], "Result: FAILED");
    EXPECT_TRUE(Args("efax").empty());
    EXPECT_TRUE(Args("sendfax").empty());
    EXPECT_TRUE(Args("msmtp").empty());
  }
}

TEST_F(FaxAdapters, EfaxOutcomeFollowsItsExitStatus) {
  const struct {
    const char* exit;
    std::string_view result;
  } cases[] = {{"0", "Result: OK"},
               {"1", "Result: BUSY"},
               {"2", "Result: FAILED"},
               {"4", "Result: FAILED"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    fs::remove_all(node / "pages");
    ASSERT_EQ(
        Run(kEfaxAdapter, {"-FLETTER.TXT", "-P5551234"},
            {{"FAKE_EFAX_EXIT", c.exit}, {"EFAX_DEVICE", "/dev/ttyFAKE"}}),
        0);
    EXPECT_EQ(LastLogLine(), c.result) << Diagnostics();
    EXPECT_EQ(DoorCountsSent(), c.result == "Result: OK");

    const Lines args = Args("efax");
    ASSERT_EQ(args.size(), 5u) << ::testing::PrintToString(args);
    EXPECT_EQ(Lines(args.begin(), args.begin() + 4),
              (Lines{"-d", "/dev/ttyFAKE", "-t", "T5551234"}));
    // The page was a G3 TIFF while efax ran, and is gone afterwards.
    EXPECT_TRUE(fs::path(args[4]).string().starts_with(node / "tmp/"));
    EXPECT_FALSE(fs::exists(args[4]));
    const auto pages = Files("pages", "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(StartsWith("pages/" + pages[0], kTiff));
    EXPECT_TRUE(fs::is_empty(node / "tmp"));
  }
}

TEST_F(FaxAdapters, EfaxTakesTheSysopsSettings) {
  ASSERT_EQ(Run(kEfaxAdapter, {"-FLETTER.TXT", "-P12155551234"},
                {{"EFAX_DEVICE", "/dev/ttyUSB0"},
                 {"EFAX_DIAL_PREFIX", "P"},
                 {"EFAX_LOCAL_ID", "+1 215 555 0100"},
                 {"EFAX_OPTIONS", "-x /var/lock/LCK..ttyUSB0 -o1"}}),
            0);
  const Lines args = Args("efax");
  ASSERT_EQ(args.size(), 10u) << ::testing::PrintToString(args);
  EXPECT_EQ(Lines(args.begin(), args.begin() + 9),
            (Lines{"-x", "/var/lock/LCK..ttyUSB0", "-o1", "-d", "/dev/ttyUSB0",
                   "-l", "+1 215 555 0100", "-t", "P12155551234"}));
  EXPECT_TRUE(DoorCountsSent());
}

// sendfax only queues: the verdict is the job's state in faxstat, asked until
// it is done (D) or failed (F).
TEST_F(FaxAdapters, HylafaxFollowsTheJobUntilItIsDoneOrFailed) {
  const struct {
    const char* what;
    Lines states;
    std::string_view result;
    int polls;
  } cases[] = {
      {"done after a while", {"42 P", "42 S", "42 R", "42 D"}, "Result: OK", 4},
      {"done at once", {"42 D"}, "Result: OK", 1},
      {"busy", {"42 R", "42 F Busy signal detected"}, "Result: BUSY", 2},
      {"failed", {"42 R", "42 F No carrier detected"}, "Result: FAILED", 2},
      {"cleaned away unseen", {"-"}, "Result: FAILED", 3},
      {"briefly not listed", {"-", "-", "42 D"}, "Result: OK", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(node / "faxstat.count");
    std::string states;
    for (const std::string& state : c.states) states += state + "\n";
    node.Write("states", states);
    ASSERT_EQ(Run(kHylafaxAdapter, {"-FLETTER.TXT", "-P5551234"}), 0);
    EXPECT_EQ(LastLogLine(), c.result) << Diagnostics();
    EXPECT_EQ(DoorCountsSent(), c.result == "Result: OK");
    EXPECT_EQ(node.Read("faxstat.count"), std::to_string(c.polls) + "\n");
    const Lines sendfax = Args("sendfax");
    ASSERT_EQ(sendfax.size(), 9u) << ::testing::PrintToString(sendfax);
    EXPECT_EQ(Lines(sendfax.begin(), sendfax.begin() + 9),
              (Lines{"-n", "-m", "-T", "1", "-k", "now + 15 minutes", "-d",
                     "5551234", sendfax[8]}));
    // The rendered page went out, not the text, and is gone afterwards.
    EXPECT_TRUE(sendfax[8].starts_with(node / "tmp/")) << sendfax[8];
    EXPECT_TRUE(fs::is_empty(node / "tmp"));
    const auto pages = Files("pages", ".tif");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(StartsWith("pages/" + pages[0], kTiff));
    // faxstat takes its format from ~/.hylarc alone.
    EXPECT_EQ(Args("faxstat"), (Lines{"-s", "-d"}));
    EXPECT_EQ(node.Read("faxstat.hylarc"), "JobFmt: \"%j %a %s\"\n");
    EXPECT_TRUE(Args("faxrm").empty());
  }
}

TEST_F(FaxAdapters, HylafaxGivesUpOnAJobWithoutVerdictAndRemovesIt) {
  node.Write("states", "42 S\n");
  ASSERT_EQ(Run(kHylafaxAdapter, {"-FLETTER.TXT", "-P5551234"},
                {{"BITFAX_WAIT_SECONDS", "0"}, {"HYLAFAX_HOST", "faxhost"}}),
            0);
  EXPECT_EQ(LastLogLine(), "Result: FAILED") << Diagnostics();
  EXPECT_EQ(Args("faxrm"), (Lines{"-h", "faxhost", "42"}));
  // The server refuses a deadline inside the minute the job is queued in.
  const Lines sendfax = Args("sendfax");
  ASSERT_EQ(sendfax.size(), 11u) << ::testing::PrintToString(sendfax);
  EXPECT_EQ(Lines(sendfax.begin(), sendfax.begin() + 11),
            (Lines{"-h", "faxhost", "-n", "-m", "-T", "1", "-k",
                   "now + 2 minutes", "-d", "5551234", sendfax[10]}));
  EXPECT_EQ(Args("faxstat").at(0), "-h");
}

TEST_F(FaxAdapters, HylafaxCountsAJobThatWasNeverQueuedAsNotSent) {
  node.Write("states", "42 D\n");
  ASSERT_EQ(Run(kHylafaxAdapter, {"-FLETTER.TXT", "-P5551234"},
                {{"FAKE_SENDFAX_EXIT", "1"}}),
            0);
  EXPECT_EQ(LastLogLine(), "Result: FAILED") << Diagnostics();
  EXPECT_FALSE(node.Exists("faxstat.count"));
}

// The door and the demo's BITFAX together: the door's argument vector reaches
// the real script, and the door reads the script's verdict back. Typed
// characters that are no digits are the script's to refuse.
TEST_F(FaxAdapters, TheDoorSendsThroughTheDemoAndReadsItsVerdict) {
  const struct {
    std::string keys;
    bool sent;
  } cases[] = {{"\r5551234YN\r", true}, {"\r555;id&YN\r", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    fs::remove_all(node / "outbox");
    // As a sysop lays out a node: BITFAX with its renderer beside it.
    fs::copy_file(kDemoBitfax, node / "BITFAX",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kRenderer, node / "fax-pages",
                  fs::copy_options::overwrite_existing);
    node.Write("LETTER.TXT", "Dear Sir,\r\nThe parts arrived.\r\n");
    // The door opens its files by bare name; back out of the node whatever
    // happens, before it is removed.
    struct Inside {
      explicit Inside(const std::string& dir) { fs::current_path(dir); }
      ~Inside() { fs::current_path(old); }
      fs::path old = fs::current_path();
    };
    std::optional<Inside> inside(std::in_place, node.path());

    ProcessPrograms programs;
    telvo::testing::TestDoor call({.programs = &programs});
    RecordingLine* line = &telvo::testing::BecomeServiceCaller(call, "B");
    FaxService service(call.door);
    service.settings = {.FileTypeLabel = "TXT",
                        .AreaCode1 = "215",
                        .AreaCode2 = "610",
                        .AreaCode3 = "717"};
    service.LocalPrefixes = {0, 555};
    service.UploadFileName = "LETTER.TXT";
    fs::remove(node / "FAXUSER.DAT");
    LookupAccount(service);

    line->Queue(c.keys);
    try {
      SendFax(service);
    } catch (const DoorEnd&) {
      ADD_FAILURE() << "the call ended";
    }
    const AccountRecord account = AccountFile().Read(1);
    inside.reset();

    EXPECT_FALSE(line->DataReady());
    const std::string sent = line->sent();
    EXPECT_EQ(
        sent.find("Your file has been successfully ") != std::string::npos,
        c.sent);
    EXPECT_EQ(sent.find("Line Busy") != std::string::npos, !c.sent);
    EXPECT_EQ(Files("outbox", ".tif").size(), c.sent ? 1u : 0u);
    EXPECT_FALSE(node.Exists("LETTER.TXT"));
    EXPECT_FALSE(node.Exists("BITFAXTX.LOG"));
    EXPECT_EQ(account.PagesSent, c.sent ? 1 : 0);
  }
}

// Beyond being all digits, a number for the gateway has 7 to 15 of them and
// matches one of the sysop's patterns when there are any; the recipient is
// made from FAXMAIL_TO. Refused numbers reach no mailer.
TEST_F(FaxAdapters, MailSendsOnlyNumbersTheSysopAllows) {
  const struct {
    const char* number;
    const char* allow;
    bool sent;
  } cases[] = {
      {"5551234", "", true},
      {"555123", "", false},
      {"123456789012345", "", true},
      {"1234567890123456", "", false},
      {"12155551234", "1215* 555????", true},
      {"5551234", "1215* 555????", true},
      {"16105551234", "1215* 555????", false},
      {"5551234", "*", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " allowed by '" + c.allow + "'");
    fs::remove(node / "sendmail.args");
    ASSERT_EQ(Run(kMailAdapter, {"-FLETTER.TXT", std::string("-P") + c.number},
                  {{"FAXMAIL_TO", "fax-%s@gateway.test"},
                   {"FAXMAIL_ALLOW", c.allow}}),
              0);
    EXPECT_EQ(DoorCountsSent(), c.sent) << Diagnostics();
    const Lines args = Args("sendmail");
    if (c.sent) {
      ASSERT_FALSE(args.empty());
      EXPECT_EQ(args.back(), std::string("fax-") + c.number + "@gateway.test");
    } else {
      EXPECT_TRUE(args.empty());
    }
  }
  node.Write("BITFAXTX.LOG", "stale OK\r\n");
  ASSERT_EQ(Run(kMailAdapter, {"-FLETTER.TXT", "-P5551234"},
                {{"FAXMAIL_TO", "fax@gateway.test"}}),
            0);
  EXPECT_FALSE(DoorCountsSent()) << "a FAXMAIL_TO without %s";
  EXPECT_TRUE(Args("msmtp").empty());
}

// msmtp talks to the configured server, the system's sendmail takes the mail
// when there is none; either's refusal is logged with its words.
TEST_F(FaxAdapters, MailGoesToTheMailerTheSysopChose) {
  const std::map<std::string, std::string> common = {
      {"FAXMAIL_TO", "%s@gateway.test"},
      {"FAXMAIL_FROM", "bbs@board.test"},
      {"FAXMAIL_SUBJECT", "Fax from the board"}};
  auto with = [&](std::map<std::string, std::string> more) {
    more.insert(common.begin(), common.end());
    return more;
  };

  ASSERT_EQ(Run(kMailAdapter, {"-FLETTER.TXT", "-P5551234"},
                with({{"FAXMAIL_SMTP_HOST", "mail.test"},
                      {"FAXMAIL_SMTP_PORT", "2525"},
                      {"FAXMAIL_MSMTP_OPTIONS", "--tls=on --auth=on"}})),
            0);
  EXPECT_TRUE(DoorCountsSent()) << Diagnostics();
  EXPECT_EQ(Args("msmtp"),
            (Lines{"--host=mail.test", "--port=2525", "--from=bbs@board.test",
                   "--tls=on", "--auth=on", "--", "5551234@gateway.test"}));
  const std::string mail = node.Read("msmtp.mail");
  constexpr std::string_view kHeaders =
      "From: bbs@board.test\nTo: 5551234@gateway.test\n"
      "Subject: Fax from the board\n";
  EXPECT_TRUE(mail.starts_with(kHeaders)) << mail.substr(0, 200);
  EXPECT_NE(mail.find("Content-Type: application/pdf"), std::string::npos);
  EXPECT_TRUE(Args("sendmail").empty());

  ASSERT_EQ(Run(kMailAdapter, {"-FLETTER.TXT", "-P5551234"}, with({})), 0);
  EXPECT_TRUE(DoorCountsSent()) << Diagnostics();
  EXPECT_EQ(Args("sendmail"), (Lines{"-i", "-f", "bbs@board.test", "--",
                                     "5551234@gateway.test"}));
  EXPECT_TRUE(node.Read("sendmail.mail").starts_with(kHeaders));

  ASSERT_EQ(Run(kMailAdapter, {"-FLETTER.TXT", "-P5551234"},
                with({{"FAKE_MAIL_EXIT", "65"}})),
            0);
  const Lines log = ReadTextLines(node / "BITFAXTX.LOG");
  ASSERT_EQ(log.size(), 3u) << Diagnostics();
  EXPECT_NE(log[1].find("550 5.7.1 No fax for you"), std::string::npos)
      << log[1];
  EXPECT_EQ(log[2], "Result: FAILED");
  EXPECT_TRUE(fs::is_empty(node / "tmp"));
}

}  // namespace
}  // namespace telvo::e2e
