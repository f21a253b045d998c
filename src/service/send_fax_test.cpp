#include "service/send_fax.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "errors/door_end.h"
#include "errors/run_time_error.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "service/account_file.h"
#include "testing/fax_verdicts.h"
#include "testing/service_caller.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using namespace std::literals;

using testing::kBusy;
using testing::kExhausted;
using testing::kLastCheck;
using testing::kNoAuthorization;
using testing::kNoCredits;
using testing::kNoFile;
using testing::kNotLocal;
using testing::kPleaseWait;
using testing::kSent;
using testing::kTollFree;

// BITFAX as SendFax sees it: started with an argument vector, leaves a log
// (or none), and may stand for another node changing the account meanwhile.
class FakeBitfax final : public Programs {
 public:
  int Run(const std::vector<std::string>& argv, const ProgramIo& io,
          const ProgramWatch&) override {
    runs.push_back(argv);
    ios.push_back(io);
    if (io.stdout_fd >= 0) {
      constexpr std::string_view kSays = "BITFAX: dialling\r\n";
      EXPECT_EQ(write(io.stdout_fd, kSays.data(), kSays.size()),
                static_cast<ssize_t>(kSays.size()));
    }
    if (log) {
      std::ofstream(dir + "/" + log_name, std::ios::binary) << *log;
    }
    if (during) during();
    return status;
  }
  int RunShell(int, const ProgramWatch&) override { return 0; }

  std::string dir;
  std::optional<std::string> log = "Transmission complete OK\r\n";
  std::string log_name = "BITFAXTX.LOG";
  std::function<void()> during;
  int status = 0;
  std::vector<std::vector<std::string>> runs;
  std::vector<ProgramIo> ios;
};

// One remote ANSI caller, "B", whose account is record 2 of three, in a node
// directory with a 3-page LETTER.TXT and a BITFAX. Zones 215, 610 and 717;
// the lists hold 555 (local), 556, 557 and 558 (zones 1 to 3).
struct Scene {
  explicit Scene(int terminal_fd = -1)
      : call({.console_fd = terminal_fd, .programs = &bitfax}) {
    dir.Enter();
    bitfax.dir = dir.path();
    line = &testing::BecomeServiceCaller(call, "B");

    service.settings = {.FileTypeLabel = "TXT",
                        .AreaCode1 = "215",
                        .AreaCode2 = "610",
                        .AreaCode3 = "717"};
    service.LocalPrefixes = {0, 555};
    service.Zone1Prefixes = {0, 556};
    service.Zone2Prefixes = {0, 557};
    service.Zone3Prefixes = {0, 558};

    AccountFile file;
    for (const char* name : {"A", "B", "C"}) file.Append(NewAccount(name));
    LookupAccount(service);
    SetAccount('N', 0, 10);

    dir.Write("bitfax", "#!/bin/sh\n");
    dir.Write("LETTER.TXT", std::string(3 * 5120, 'x'));
    service.UploadFileName = "LETTER.TXT";
  }

  void SetAccount(char long_distance, std::int16_t credits,
                  std::int16_t pagesSent) {
    AccountRecord record = NewAccount("B");
    record.LongDistance = long_distance;
    record.PageCredits = credits;
    record.PagesSent = pagesSent;
    AccountFile().Write(2, record);
  }
  AccountRecord Account() const { return AccountFile().Read(2); }

  // Types the keys and sends the fax; every key must be used up.
  void Send(std::string_view keys) {
    line->Queue(keys);
    try {
      SendFax(service);
    } catch (const DoorEnd&) {
      ADD_FAILURE() << "the call ended: SendFax wanted more keys than "
                    << ::testing::PrintToString(std::string(keys));
    }
    EXPECT_FALSE(line->DataReady()) << "keys left over";
  }

  bool Saw(std::string_view text) const {
    return line->sent().find(text) != std::string::npos;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  telvo::testing::TempDir dir;
  FakeBitfax bitfax;
  testing::TestDoor call;
  FakeClock& clock = call.clock;
  LocalConsole& console = call.console;
  Door& door = call.door;
  RecordingLine* line = nullptr;
  FaxService service{door};
};

std::vector<std::string> BitfaxArgs(std::string_view dial,
                                    std::string_view file = "LETTER.TXT") {
  return {"./bitfax", "-F" + std::string(file), "-P" + std::string(dial)};
}

// The whole decision table for a 3-page file, the caller starting with 10
// pages sent: who is refused with which words, what is dialled, what is
// charged. "X" stands for a LongDistance value the door never stores, where
// only the last page-credit check can refuse.
TEST(SendFax, EveryRowOfTheDecisionTable) {
  const struct {
    const char* what;
    char ld;
    std::int16_t credits;
    std::string_view keys;
    std::string_view refusal;  // empty: BITFAX runs
    bool free;                 // "Toll Free Faxing Authorized" shown
    std::string_view dial;
    std::int16_t creditsAfter;
  } rows[] = {
      {"local, listed", 'N', 0, "\r5551234YN\r", "", true, "5551234", 0},
      {"local, listed, no credits needed", 'Y', 0, "\r5551234YY\r", "", true,
       "15551234", 0},
      {"local, not listed, short of credits", 'Y', 2, "\r444\r", kNoCredits,
       false, "", 2},
      {"local, not listed, no authorization", 'N', 5, "\r444\r", kNotLocal,
       false, "", 5},
      {"local, not listed, authorized", 'Y', 5, "\r4441234YY\r", "", false,
       "14441234", 2},
      {"local, credits exactly enough", 'Y', 3, "\r4441234YN\r", "", false,
       "4441234", 0},
      {"zone 1, listed", 'N', 0, "2155561234YN\r", "", true, "2155561234", 0},
      {"zone 1, not listed, never charged", 'Y', 5, "2154441234YY\r", "", false,
       "12154441234", 5},
      {"zone 1, not listed, short of credits", 'Y', 2, "215444\r", kNoCredits,
       false, "", 2},
      {"zone 1, not listed, no authorization", 'N', 5, "215444\r", kNotLocal,
       false, "", 5},
      {"zone 1, another zone's prefix", 'N', 5, "215557\r", kNotLocal, false,
       "", 5},
      {"zone 2, listed", 'N', 0, "6105571234YN\r", "", true, "6105571234", 0},
      {"zone 2, not listed, never charged", 'Y', 5, "6104441234yn\r", "", false,
       "6104441234", 5},
      {"zone 2, not listed, no authorization", 'N', 5, "610444\r", kNotLocal,
       false, "", 5},
      {"zone 3, listed", 'N', 0, "7175581234YN\r", "", true, "7175581234", 0},
      {"zone 3, not listed, charged", 'Y', 5, "7174441234YN\r", "", false,
       "7174441234", 2},
      {"zone 3, not listed, short of credits", 'Y', 2, "717444\r", kNoCredits,
       false, "", 2},
      {"zone 3, not listed, no authorization", 'N', 5, "717444\r", kNotLocal,
       false, "", 5},
      {"long distance, short of credits", 'Y', 2, "212\r", kExhausted, false,
       "", 2},
      {"long distance, no authorization", 'N', 5, "212\r", kNoAuthorization,
       false, "", 5},
      {"long distance, a local prefix", 'Y', 5, "2125551234YY\r", "", false,
       "12125551234", 2},
      {"800, no authorization, no credits", 'N', 0, "8005551234YY\r", "", false,
       "18005551234", 0},
      {"unknown flag, local, short", 'X', 2, "\r4441234YN\r", kLastCheck, false,
       "", 2},
      {"unknown flag, zone 1, short", 'X', 2, "2154441234YN\r", kLastCheck,
       false, "", 2},
      {"unknown flag, zone 1, listed", 'X', 0, "2155561234YN\r", "", true,
       "2155561234", 0},
      {"unknown flag, long distance, short", 'X', 2, "2124441234YN\r",
       kLastCheck, false, "", 2},
      {"unknown flag, long distance", 'X', 5, "2124441234YN\r", "", false,
       "2124441234", 2},
      {"unknown flag, 800", 'X', 0, "8004441234YN\r", "", false, "8004441234",
       0},
  };
  const std::string_view refusals[] = {kExhausted, kNoAuthorization, kNoCredits,
                                       kNotLocal, kLastCheck};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Scene scene;
    scene.SetAccount(row.ld, row.credits, 10);
    scene.Send(row.keys);

    for (std::string_view refusal : refusals) {
      EXPECT_EQ(scene.Saw(refusal), refusal == row.refusal) << refusal;
    }
    EXPECT_EQ(scene.Saw(kTollFree), row.free);
    const bool sends = row.refusal.empty();
    if (sends) {
      ASSERT_EQ(scene.bitfax.runs.size(), 1u);
      EXPECT_EQ(scene.bitfax.runs[0], BitfaxArgs(row.dial));
      EXPECT_TRUE(scene.Saw(kSent));
    } else {
      EXPECT_TRUE(scene.bitfax.runs.empty());
      EXPECT_FALSE(scene.Saw(kPleaseWait));
    }
    const AccountRecord account = scene.Account();
    EXPECT_EQ(account.PageCredits, row.creditsAfter);
    EXPECT_EQ(account.PagesSent, sends ? 13 : 10);
    EXPECT_EQ(account.LongDistance, row.ld);
    EXPECT_EQ(scene.service.AccountBuffer, account);
    EXPECT_EQ(AccountFile().Read(1), NewAccount("A"));
    EXPECT_EQ(AccountFile().Read(3), NewAccount("C"));
    // An attempt that reached BITFAX uses the upload up; a refusal keeps it.
    EXPECT_EQ(scene.dir.Exists("LETTER.TXT"), !sends);
    EXPECT_FALSE(scene.dir.Exists("BITFAXTX.LOG"));
  }
}

// The lists' odd corners: a zone whose code is an empty line takes the calls
// without area code, two zones may share a code, and a list whose file was
// missing holds the single entry 0.
TEST(SendFax, ZoneSettingsAndListsDecideWhichListIsSearched) {
  {
    SCOPED_TRACE("zone 2 configured empty");
    Scene scene;
    scene.service.settings.AreaCode2 = "";
    scene.Send("\r5571234YN\r");
    EXPECT_EQ(scene.bitfax.runs.at(0), BitfaxArgs("5571234"));
    EXPECT_TRUE(scene.Saw(kTollFree));

    Scene local;
    local.service.settings.AreaCode2 = "";
    local.Send("\r555\r");  // the local list is not searched at all
    EXPECT_TRUE(local.Saw(kNotLocal));
    EXPECT_FALSE(local.Saw(kTollFree));

    // Into zone 2 nothing is charged, even with no prefix listed.
    Scene charged;
    charged.service.settings.AreaCode2 = "";
    charged.SetAccount('Y', 5, 0);
    charged.Send("\r4441234YN\r");
    EXPECT_EQ(charged.Account().PageCredits, 5);
    EXPECT_EQ(charged.Account().PagesSent, 3);
  }
  {
    SCOPED_TRACE("zones 1 and 3 share a code");
    Scene scene;
    scene.service.settings.AreaCode3 = "215";
    scene.service.Zone3Prefixes = {0, 556};
    scene.Send("2155561234YN\r");
    const std::string sent = scene.line->sent();
    const std::size_t first = sent.find(kTollFree);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(sent.find(kTollFree, first + 1), std::string::npos);
    EXPECT_EQ(scene.bitfax.runs.size(), 1u);
  }
  {
    SCOPED_TRACE("missing local list");
    for (std::string_view prefix : {"000"sv, "abc"sv, " 0 "sv}) {
      Scene scene;
      scene.service.LocalPrefixes = PrefixList(2, 0);
      scene.Send("\r" + std::string(prefix) + "1234YN\r");
      EXPECT_TRUE(scene.Saw(kTollFree)) << prefix;
    }
  }
  {
    SCOPED_TRACE("an empty list frees nothing, not even 0");
    Scene scene;
    scene.service.LocalPrefixes = PrefixList(1, 0);
    scene.Send("\r000\r");
    EXPECT_TRUE(scene.Saw(kNotLocal));
  }
}

// BITFAX's verdict is the last line of its log; no log at all counts as sent.
TEST(SendFax, TheLastLineOfTheLogDecidesSentOrBusy) {
  const struct {
    const char* what;
    std::optional<std::string> log;
    bool sent;
    bool message;  // the success message is shown
  } cases[] = {
      {"no log", std::nullopt, true, false},
      {"OK last", "Dialling\r\nPages 3 sent OK\r\n", true, true},
      {"OK without line end", "OK", true, true},
      {"OK then blanks", "OK     ", true, true},
      {"OK nine from the end", "Page sent OK1234567\r\n", true, true},
      {"OK ten from the end", "Page sent OK12345678\r\n", false, false},
      {"OK then an empty line", "Sent OK\r\n\r\n", false, false},
      {"OK on an earlier line", "OK\r\nBUSY\r\n", false, false},
      {"lower case", "sent ok\r\n", false, false},
      {"zero bytes", "", false, false},
      {"LF-only lines", "x\nOK\n", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.SetAccount('Y', 5, 10);
    scene.bitfax.log = c.log;
    scene.Send("\r4441234YN\r");

    ASSERT_EQ(scene.bitfax.runs.size(), 1u);
    EXPECT_EQ(scene.Saw(kSent), c.message);
    EXPECT_EQ(scene.Saw(kBusy), !c.sent);
    const AccountRecord account = scene.Account();
    EXPECT_EQ(account.PageCredits, c.sent ? 2 : 5);
    EXPECT_EQ(account.PagesSent, c.sent ? 13 : 10);
    EXPECT_EQ(scene.Files(),
              (std::vector<std::string>{"FAXUSER.DAT", "bitfax"}));
  }
}

TEST(SendFax, OnlyThisRunsLogCountsAndItsNameMayBeLowerCase) {
  Scene stale;
  stale.SetAccount('Y', 5, 10);
  stale.dir.Write("BITFAXTX.LOG", "BUSY\r\n");
  stale.bitfax.log.reset();
  stale.Send("\r4441234YN\r");
  EXPECT_FALSE(stale.Saw(kBusy));
  EXPECT_EQ(stale.Account().PageCredits, 2);

  Scene lower;
  lower.bitfax.log_name = "bitfaxtx.log";
  lower.bitfax.log = "busy\r\n";
  lower.Send("\r5551234YN\r");
  EXPECT_TRUE(lower.Saw(kBusy));
  EXPECT_FALSE(lower.dir.Exists("bitfaxtx.log"));
  EXPECT_FALSE(lower.dir.Exists("LETTER.TXT"));
}

TEST(SendFax, PagesAreCountedAndShownBeforeTheNumberIsAsked) {
  const struct {
    std::size_t bytes;
    std::string_view shown;
  } cases[] = {{1, "=  1"}, {5120, "=  1"}, {10239, "=  1"}, {10240, "=  2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    Scene scene;
    scene.dir.Write("LETTER.TXT", std::string(c.bytes, 'x'));
    scene.Send("\r55\r");
    EXPECT_TRUE(scene.Saw("Ready To Send LETTER.TXT"));
    const std::string shown = "Number of Pages to Send " + std::string(c.shown);
    const std::string sent = scene.line->sent();
    const std::size_t at = sent.find(shown);
    ASSERT_NE(at, std::string::npos);
    EXPECT_FALSE(
        std::isdigit(static_cast<unsigned char>(sent[at + shown.size()])));
  }
}

// A prefix or number too short, or anything but the expected answers at the
// two questions, ends the dispatch at once: no message, no pause, no change.
TEST(SendFax, ShortOrOtherAnswersReturnSilently) {
  for (std::string_view keys :
       {"\r55\r"sv, "\r\r"sv, "\r555123\r"sv, "\r5551234N"sv, "\r5551234 "sv,
        "\r5551234YX"sv, "\r5551234Y\r"sv, "80012\r"sv, "8005551\r"sv}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(keys)));
    Scene scene;
    const std::string before = scene.dir.Read("FAXUSER.DAT");
    scene.Send(keys);
    EXPECT_TRUE(scene.bitfax.runs.empty());
    EXPECT_TRUE(scene.dir.Exists("LETTER.TXT"));
    EXPECT_EQ(scene.dir.Read("FAXUSER.DAT"), before);
    EXPECT_FALSE(scene.Saw("Press"));
  }
}

// Whatever the caller types for the number reaches BITFAX as the one -P
// argument and nothing else: no shell, no file, no second program.
TEST(SendFax, HostileTypingOnlyEverReachesTheDialArgument) {
  const struct {
    std::string_view keys;
    std::string_view dial;
  } cases[] = {
      {"$(r;rm&>x*YY\r", "1$(r;rm&>x*"},
      {"`id|sh;\"'\\YN\r", "`id|sh;\"'\\"},
      {"-rf-Fx -oxYN\r", "-rf-Fx -ox"},
      {"9999999999YN\r", "9999999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dial));
    Scene scene;
    scene.SetAccount('Y', 100, 0);
    scene.Send(c.keys);
    ASSERT_EQ(scene.bitfax.runs.size(), 1u);
    EXPECT_EQ(scene.bitfax.runs[0], BitfaxArgs(c.dial));
    EXPECT_EQ(scene.bitfax.ios[0].stdin_fd, -1);
    EXPECT_EQ(scene.bitfax.ios[0].stdout_fd, -1);  // no local terminal here
    EXPECT_EQ(scene.Files(),
              (std::vector<std::string>{"FAXUSER.DAT", "bitfax"}));
    EXPECT_EQ(scene.Account().PageCredits, 97);
  }
}

// Only a plain file right in the node directory is ever sent or deleted,
// whatever the upload's name holds; the rest is "No file to send!".
TEST(SendFax, NothingButAnUploadInTheNodeDirectoryIsSentOrDeleted) {
  telvo::testing::TempDir elsewhere;
  elsewhere.Write("victim.txt", "keep me");
  const std::string outside =
      "../" + std::filesystem::path(elsewhere.path()).filename().string() +
      "/victim.txt";
  for (const std::string& name :
       {std::string(), std::string("MISSING.TXT"), outside,
        elsewhere / "victim.txt", std::string("."), std::string(".."),
        std::string("SUB"), std::string("PIPE"), std::string("SUB\\X.TXT")}) {
    SCOPED_TRACE(name);
    Scene scene;
    std::filesystem::create_directory(scene.dir / "SUB");
    scene.dir.Write("SUB/X.TXT", "x");
    ASSERT_EQ(mkfifo((scene.dir / "PIPE").c_str(), 0600), 0);
    scene.service.UploadFileName = name;
    const std::string before = scene.dir.Read("FAXUSER.DAT");
    scene.Send("\r");
    EXPECT_TRUE(scene.Saw(kNoFile));
    EXPECT_FALSE(scene.Saw("Enter Area Code"));
    EXPECT_TRUE(scene.bitfax.runs.empty());
    EXPECT_EQ(scene.dir.Read("FAXUSER.DAT"), before);
    EXPECT_EQ(elsewhere.Read("victim.txt"), "keep me");
    EXPECT_TRUE(scene.dir.Exists("SUB/X.TXT"));
  }
}

// Names are matched without regard to case: the file the upload landed as is
// the one sent and deleted, and BITFAX may be in lower case (as here).
TEST(SendFax, TheUploadIsSentAndDeletedUnderItsNameOnDisk) {
  Scene scene;
  std::filesystem::rename(scene.dir / "LETTER.TXT", scene.dir / "letter.txt");
  scene.Send("\r5551234YN\r");
  ASSERT_EQ(scene.bitfax.runs.size(), 1u);
  EXPECT_EQ(scene.bitfax.runs[0], BitfaxArgs("5551234", "letter.txt"));
  EXPECT_TRUE(scene.Saw("Ready To Send LETTER.TXT"));
  EXPECT_FALSE(scene.dir.Exists("letter.txt"));
}

// The account is read again just before the charge, so a change another node
// made meanwhile counts, and credits never go below 0. PagesSent is a 16-bit
// count: a sum past its top wraps, and a wrapped count is stored as 0.
TEST(SendFax, TheChargeUsesTheAccountAsItIsAfterTheFax) {
  const struct {
    const char* what;
    std::int16_t creditsDuring;
    std::int16_t sentBefore;
    std::size_t bytes;
    std::string_view keys;
    std::int16_t credits;
    std::int16_t sent;
  } cases[] = {
      {"raised meanwhile", 100, 10, 3 * 5120, "\r4441234YN\r", 97, 13},
      {"lowered below the charge", 1, 10, 3 * 5120, "\r4441234YN\r", 0, 13},
      {"sent count at the top", 5, 32767, 5120, "\r5551234YN\r", 5, 0},
      {"sent count past the top", 5, 32760, 10 * 5120, "\r5551234YN\r", 5, 0},
      {"40000 pages to 800", 5, 100, 40000LL * 5120, "8005551234YN\r", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.SetAccount('Y', 5, c.sentBefore);
    // Sparse, so that a huge upload costs no disk.
    ASSERT_EQ(truncate((scene.dir / "LETTER.TXT").c_str(),
                       static_cast<off_t>(c.bytes)),
              0);
    scene.bitfax.during = [&] {
      AccountRecord changed = scene.Account();
      changed.PageCredits = c.creditsDuring;
      AccountFile().Write(2, changed);
    };
    scene.Send(c.keys);
    EXPECT_EQ(scene.Account().PageCredits, c.credits);
    EXPECT_EQ(scene.Account().PagesSent, c.sent);
  }
  Scene huge;
  ASSERT_EQ(truncate((huge.dir / "LETTER.TXT").c_str(), 40000LL * 5120), 0);
  huge.Send("\r55\r");
  EXPECT_TRUE(huge.Saw("Number of Pages to Send =  40000"));
}

// A BITFAX the sysop forgot, or one that cannot be started, is the sysop's to
// fix: a run-time error before anything of the caller's is used up.
TEST(SendFax, AFaxProgramThatCannotRunIsARunTimeError) {
  const struct {
    const char* what;
    bool present;
    int status;
    std::int16_t error;
  } cases[] = {{"missing", false, 0, kErrFileNotFound},
               {"cannot start", true, -1, kErrPathFileAccess}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    if (!c.present) std::filesystem::remove(scene.dir / "bitfax");
    scene.bitfax.status = c.status;
    scene.SetAccount('Y', 5, 10);
    const std::string before = scene.dir.Read("FAXUSER.DAT");
    scene.line->Queue("\r4441234YN");
    try {
      SendFax(scene.service);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.error);
      EXPECT_EQ(error.trap(), ErrorTrap::kReporter);
    }
    EXPECT_TRUE(scene.dir.Exists("LETTER.TXT"));
    EXPECT_EQ(scene.dir.Read("FAXUSER.DAT"), before);
  }
}

// The caller hangs up (or the board stops the door) while BITFAX runs: the
// door stops it and ends the call. Only a log that says the fax went through
// is charged for; nothing of the attempt is left behind.
TEST(SendFax, ACallThatEndsUnderBitfaxIsChargedOnlyOnItsLogsWord) {
  const struct {
    const char* what;
    std::optional<std::string> log;
    std::int16_t creditsAfter;
  } cases[] = {{"no log", std::nullopt, 5},
               {"log says sent", "Transmission complete OK\r\n", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.bitfax.status = kProgramAbandoned;
    scene.bitfax.log = c.log;
    scene.SetAccount('Y', 5, 10);
    scene.line->Queue("\r4441234YN");
    EXPECT_THROW(SendFax(scene.service), DoorEnd);
    EXPECT_EQ(scene.Account().PageCredits, c.creditsAfter);
    EXPECT_FALSE(scene.dir.Exists("LETTER.TXT"));
    EXPECT_FALSE(scene.dir.Exists("BITFAXTX.LOG"));
  }
}

// BITFAX talks to the sysop, never to the caller: its output goes to the
// local terminal, which the console lends it while it runs.
TEST(SendFax, BitfaxWritesToTheLocalTerminalNotToTheCaller) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // The console's own drawing must not fill the terminal and stall it.
  std::string shown;
  std::atomic<bool> done = false;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) {
        if (done) break;
        continue;
      }
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(got));
    }
  });
  {
    Scene scene(terminal);
    scene.Send("\r5551234YN\r");
    ASSERT_EQ(scene.bitfax.ios.size(), 1u);
    EXPECT_EQ(scene.bitfax.ios[0].stdin_fd, -1);
    EXPECT_EQ(scene.bitfax.ios[0].stdout_fd, terminal);
    EXPECT_EQ(scene.bitfax.ios[0].stderr_fd, terminal);
    EXPECT_FALSE(scene.Saw("BITFAX: dialling"));
  }
  done = true;
  reader.join();
  close(master);
  EXPECT_NE(shown.find("BITFAX: dialling"), std::string::npos);
}

TEST(SendFax, BitfaxLineSaysSentJudgesTheTrimmedTail) {
  const struct {
    std::string_view line;
    bool sent;
  } cases[] = {{"OK", true},        {"  OK  ", true},      {"1234567OK", true},
               {"OK1234567", true}, {"OK12345678", false}, {"", false},
               {"   ", false},      {"Ok", false},         {"O K", false},
               {"xOK\t", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(BitfaxLineSaysSent(c.line), c.sent) << '"' << c.line << '"';
  }
}

}  // namespace
}  // namespace telvo
