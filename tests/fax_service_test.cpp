// The fax service through the built door, as a caller and as the sysop use
// it: real ZMODEM uploads from the caller's side, the demo's BITFAX rendering
// the pages, and FAXUSER.DAT, the prefix lists and the node directory looked
// at after every step. A BITFAX in front of the demo's notes the argument
// vector of every run, so a test sees exactly what the caller's typing became.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "door_process.h"
#include "service/account_record.h"
#include "testing/door_sys_fixture.h"
#include "testing/fax_verdicts.h"
#include "testing/process_ends.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;
using telvo::testing::CrLfLines;
using telvo::testing::JoinCrLf;
using telvo::testing::SampleDoorSys;
using Args = std::vector<std::string>;
using telvo::testing::EndsSoon;
using telvo::testing::kBusy;
using telvo::testing::kExhausted;
using telvo::testing::kLastCheck;
using telvo::testing::kNoAuthorization;
using telvo::testing::kNoCredits;
using telvo::testing::kNoFile;
using telvo::testing::kNotLocal;
using telvo::testing::kSent;
using telvo::testing::kTollFree;

// The pause prompt as it travels: "ENTER" comes in a colour of its own.
constexpr std::string_view kPause = "> to Continue";
constexpr std::string_view kMenuPrompt = "Your Choice? ";
constexpr std::string_view kUploadPrompt =
    "Enter Name + Extension of ASCII File to Upload : ";
constexpr std::string_view kSysopPrompt = "Enter Your Selection : ";
// The start of a ZMODEM receiver's ZRINIT header.
constexpr std::string_view kReceiverReady = "**\030B01";

// Every verdict a dispatch can give; each attempt must show exactly its own.
constexpr std::string_view kVerdicts[] = {
    kTollFree, kNotLocal, kNoCredits, kNoAuthorization, kExhausted, kLastCheck,
    kNoFile,   kSent,     kBusy};

// Runs in place of BITFAX: notes the argument count and the arguments, one
// to a line, then hands over to the demo's renderer.
constexpr std::string_view kRecordingBitfax = R"sh(#!/bin/sh
{ echo "$#"; printf '%s\n' "$@"; } >>ARGV.LOG
exec ./render-bitfax "$@"
)sh";

constexpr std::string_view kCaller = "JOHN Q DOE";  // SampleDoorSys line 10

// Where a dispatch ends.
enum class Ends {
  kNoFile,       // nothing uploaded
  kAtAreaCode,   // refused before the prefix is asked
  kAtPrefix,     // refused once the prefix is known
  kDeclined,     // the caller says the number is wrong
  kAtLastCheck,  // refused after the "1" question
  kSent,         // BITFAX ran and the log says OK
  kBusy,         // BITFAX ran and the log says otherwise
};

// One visit to "Dial Number and Send FAX", with the caller's account as the
// sysop left it just before.
struct Attempt {
  const char* what;
  char long_distance;
  std::int16_t credits;
  std::string area, prefix, number;  // typed; "" is Enter alone
  char add_one;                      // the answer to the "1" question
  Ends ends;
  std::vector<std::string_view> verdicts;
  std::int16_t credits_after;
  std::string dial;  // what follows -P when BITFAX runs
};

AccountRecord Account(std::string_view name, std::int16_t credits,
                      std::int16_t protocol, std::int16_t sent, char ld) {
  return {.Name = AccountName(name),
          .PageCredits = credits,
          .Protocol = protocol,
          .PagesSent = sent,
          .LongDistance = ld};
}

std::string Records(std::initializer_list<AccountRecord> records) {
  std::string bytes;
  for (const AccountRecord& record : records)
    bytes += EncodeAccountRecord(record);
  return bytes;
}

// A letter of two pages by the door's count (10240 to 15359 bytes).
std::string Letter() {
  std::string text = "Dear Sir,\r\n\r\n";
  for (int i = 1; text.size() < 11000; ++i) {
    text += "Line " + std::to_string(i) +
            ": the parts arrived on time and in good order.\r\n";
  }
  return text + "Yours faithfully,\r\nJohn\r\n";
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

class FaxService : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT", "XMDCRC.BAT",
          "XMD1K.BAT", "XM1KG.BAT", "YMD.BAT", "YMD1KG.BAT", "ZMD.BAT"}) {
      fs::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name, node / name);
    }
    fs::copy_file(std::string(TELVO_DEMO_DIR) + "/BITFAX",
                  node / "render-bitfax");
    node.Write("BITFAX", std::string(kRecordingBitfax));
    fs::permissions(node / "BITFAX", fs::perms::owner_all);
    WriteDoorSys(/*sysop=*/false);
    node.Write("TELVO.CFG", CrLfLines({"DOOR.SYS", "Test Board", "Bob", "Sysop",
                                       "TXT", "503", "206", "360"}));
    outside.Write("LETTER.TXT", letter);
    ASSERT_GE(letter.size(), 10240u);
    ASSERT_LT(letter.size(), 15360u);
  }

  // The board's record number 1 is its sysop.
  void WriteDoorSys(bool sysop) {
    std::vector<std::string> door_sys = SampleDoorSys();
    door_sys[0] = "COM2:";
    door_sys[25] = sysop ? "1" : "57";
    node.Write("DOOR.SYS", JoinCrLf(door_sys));
  }

  void StartCall() {
    door = std::make_unique<DoorProcess>(
        node.path(),
        DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
  }

  // From the welcome screen to the menu.
  void ToMenu() {
    ASSERT_TRUE(Next(kPause));
    Type("\r");
    ASSERT_TRUE(Next("IMPORTANT NOTICE"));
    ASSERT_TRUE(Next(kPause));
    Type("\r");
    ASSERT_TRUE(Next(kMenuPrompt));
  }

  void Type(std::string_view keys) { door->CallerTypes(keys); }

  // An answer to a prompt of max_len characters: a full answer ends the
  // input by itself, a shorter one needs Enter.
  void Answer(const std::string& text, std::size_t max_len) {
    Type(text.size() < max_len ? text + "\r" : text);
  }

  // Waits for the text among the bytes the caller received after the last
  // text waited for, and moves past it: prompts that come again are each
  // waited for in turn.
  bool Next(std::string_view text) {
    std::size_t at = std::string::npos;
    const bool found = door->PumpUntil([&] {
      at = door->caller_bytes().find(text, seen);
      return at != std::string::npos;
    });
    if (found) seen = at + text.size();
    return found;
  }

  // The caller's terminal program sends files from the caller's own disk.
  // Nothing pumps meanwhile: every byte on the line is the transfer's.
  int CallerSends(const Args& names) {
    Args argv = {"sz", "-b", "-q"};
    argv.insert(argv.end(), names.begin(), names.end());
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(60);  // a transfer that hangs ends the program, not the test run
      const int null_fd = open("/dev/null", O_WRONLY);
      if (chdir(outside.path().c_str()) != 0) _exit(126);
      dup2(door->caller_fd(), 0);
      dup2(door->caller_fd(), 1);
      dup2(null_fd, 2);
      execvp(args[0], args.data());
      _exit(127);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Menu key 1 with the name typed, then the transfer; back at the menu.
  // The redraw is looked for in the raw bytes: the caller's program may have
  // read its start.
  void Upload(const std::string& typed, const Args& sent) {
    Type("1");
    ASSERT_TRUE(Next(kUploadPrompt));
    Type(typed + "\r");
    ASSERT_TRUE(Next("Zmodem"));
    EXPECT_TRUE(
        door->caller_screen().Shows("Upload LETTER.TXT now, using Zmodem"));
    // As a terminal program's auto-start does, the caller's side begins once
    // the receiver says it is ready (and asks again for the answer it took).
    // Bytes sent before the batch file runs would reach the door, not rz.
    ASSERT_TRUE(Next(kReceiverReady));
    seen = door->caller_bytes().size();
    CallerSends(sent);
    ASSERT_TRUE(Next(kMenuPrompt));
  }

  void UploadLetter() {
    Upload("letter.txt", {"LETTER.TXT"});
    ASSERT_EQ(node.Read("LETTER.TXT"), letter);
    uploaded = true;
  }

  // Every run of BITFAX so far, its arguments in order.
  std::vector<Args> BitfaxRuns() {
    std::vector<Args> runs;
    std::istringstream in(node.Read("ARGV.LOG"));
    std::string count;
    while (std::getline(in, count)) {
      Args args(std::stoul(count));
      for (std::string& arg : args) std::getline(in, arg);
      runs.push_back(args);
    }
    return runs;
  }

  std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.insert(entry.path().filename().string());
    return names;
  }

  // The caller's own record as the rules leave it, after anne's.
  std::string AccountsWithOwn(char ld, std::int16_t credits,
                              std::int16_t sent) {
    return Records({anne, Account(kCaller, credits, 6, sent, ld)});
  }

  // Menu key 4 through to the menu again, answering as the attempt says,
  // then everything the attempt may and may not have left behind.
  void Dispatch(const Attempt& attempt) {
    SCOPED_TRACE(attempt.what);
    if (attempt.ends != Ends::kNoFile && !uploaded) {
      UploadLetter();
      if (HasFatalFailure()) return;
    }
    // Another node's sysop set the account: the dispatch reads it afresh.
    constexpr std::int16_t kSentBefore = 10;
    node.Write("FAXUSER.DAT", AccountsWithOwn(attempt.long_distance,
                                              attempt.credits, kSentBefore));
    const std::size_t runs_before = BitfaxRuns().size();
    const std::set<std::string> outbox_before = Listing(node / "outbox");
    const std::size_t start = door->caller_bytes().size();
    seen = start;

    Type("4");
    const Ends ends = attempt.ends;
    if (ends == Ends::kNoFile) {
      ASSERT_TRUE(Next(kNoFile));
    } else {
      ASSERT_TRUE(Next("Number of Pages to Send =  2"));
      ASSERT_TRUE(Next("Enter Area Code"));
      Answer(attempt.area, 3);
      if (ends != Ends::kAtAreaCode) {
        ASSERT_TRUE(Next("Enter Prefix: "));
        Answer(attempt.prefix, 3);
      }
      if (ends != Ends::kAtAreaCode && ends != Ends::kAtPrefix) {
        ASSERT_TRUE(Next("Enter Number: "));
        Answer(attempt.number, 4);
        ASSERT_TRUE(Next(", Correct? [Y/N]: "));
        Type(ends == Ends::kDeclined ? "N" : "Y");
      }
      if (ends >= Ends::kAtLastCheck) {
        ASSERT_TRUE(Next("Need to be Added to Place This Call"));
        Type(std::string(1, attempt.add_one));
      }
    }
    if (ends != Ends::kDeclined) {
      ASSERT_TRUE(Next(kPause));
      Type("\r");
    }
    ASSERT_TRUE(Next(kMenuPrompt));

    const std::string said = door->caller_bytes().substr(start, seen - start);
    for (std::string_view verdict : kVerdicts) {
      EXPECT_EQ(Contains(said, verdict),
                std::ranges::count(attempt.verdicts, verdict) == 1)
          << verdict;
    }
    if (ends == Ends::kAtAreaCode) {
      EXPECT_FALSE(Contains(said, "Enter Prefix"));
    }

    const bool reached = ends == Ends::kSent || ends == Ends::kBusy;
    if (reached) uploaded = false;
    EXPECT_EQ(node.Exists("LETTER.TXT"), uploaded);
    EXPECT_FALSE(node.Exists("BITFAXTX.LOG"));
    const std::vector<Args> runs = BitfaxRuns();
    ASSERT_EQ(runs.size(), runs_before + (reached ? 1 : 0));
    if (reached) {
      EXPECT_EQ(runs.back(), (Args{"-FLETTER.TXT", "-P" + attempt.dial}));
    }
    const bool sent = ends == Ends::kSent;
    EXPECT_EQ(node.Read("FAXUSER.DAT"),
              AccountsWithOwn(attempt.long_distance, attempt.credits_after,
                              sent ? kSentBefore + 2 : kSentBefore));

    // The demo renders each page as a G3 TIFF and a PNG named after the
    // number dialled; nothing else adds to the outbox.
    std::vector<std::string> added;
    std::ranges::set_difference(Listing(node / "outbox"), outbox_before,
                                std::back_inserter(added));
    if (sent) {
      EXPECT_TRUE(std::ranges::any_of(
          added, [](const std::string& n) { return n.ends_with(".tif"); }));
      EXPECT_TRUE(std::ranges::any_of(
          added, [](const std::string& n) { return n.ends_with(".png"); }));
      for (const std::string& name : added) {
        EXPECT_TRUE(Contains(name, "-" + attempt.dial + "-")) << name;
      }
    } else {
      EXPECT_TRUE(added.empty());
    }
  }

  void Leave() {
    Type("Q");
    EXPECT_TRUE(door->CallerSees("Thank you for using Telvo"));
    EXPECT_EQ(door->WaitForExit(), 0);
    EXPECT_FALSE(node.Exists("HINGEX.ERR"));
  }

  telvo::testing::TempDir node;
  telvo::testing::TempDir outside;  // the caller's own disk
  const std::string letter = Letter();
  const AccountRecord anne = Account("ANNE OTHER", 7, 1, 3, 'Y');
  std::unique_ptr<DoorProcess> door;
  std::size_t seen = 0;   // how far Next has read the caller's bytes
  bool uploaded = false;  // LETTER.TXT waits in the node directory
};

// The caller is not the sysop and arrives with no account: a new record goes
// over the partial tail another writer left. The prefix lists are plain
// ones; the account changes before each attempt, as a sysop on another node
// would change it.
TEST_F(FaxService, CallerSendsToEveryKindOfDestination) {
  node.Write("FAXUSER.DAT",
             Records({anne}) + std::string(40, 'x'));  // a partial tail
  node.Write("FAXLOCAL.TXT", CrLfLines({"555"}));
  node.Write("FAXZONE1.TXT", CrLfLines({"556"}));
  node.Write("FAXZONE2.TXT", CrLfLines({"558"}));
  node.Write("FAXZONE3.TXT", CrLfLines({"557"}));
  StartCall();
  ToMenu();
  ASSERT_FALSE(HasFatalFailure());

  // '*' is nothing to a caller who is not the sysop: the menu comes back.
  const std::size_t start = door->caller_bytes().size();
  Type("*");
  ASSERT_TRUE(Next(kMenuPrompt));
  Type("5");
  ASSERT_TRUE(Next("Make Your Selection : "));
  Type("6");
  ASSERT_TRUE(Next(kMenuPrompt));
  EXPECT_FALSE(Contains(door->caller_bytes().substr(start), "Sysop Menu"));
  EXPECT_EQ(node.Read("FAXUSER.DAT"),
            Records({anne, Account(kCaller, 0, 6, 0, 'N')}));

  // Each row: what; the account (long distance, credits) and the caller's
  // typing (area code, prefix, number, the "1"); where it ends, the verdicts
  // shown, the credits left and what BITFAX dials. The letter makes two pages.
  // clang-format off
  const Attempt attempts[] = {
      {"nothing uploaded yet",
       'N', 0, "", "", "", 'N',
       Ends::kNoFile, {kNoFile}, 0, ""},
      {"local, prefix not listed, no authorization",
       'N', 0, "", "999", "", 'N',
       Ends::kAtPrefix, {kNotLocal}, 0, ""},
      {"local, prefix not listed, authorized but short of credits",
       'Y', 1, "", "999", "", 'N',
       Ends::kAtPrefix, {kNoCredits}, 1, ""},
      {"local toll-free prefix: free",
       'N', 0, "", "555", "1234", 'N',
       Ends::kSent, {kTollFree, kSent}, 0, "5551234"},
      {"zone 1, prefix not listed, no authorization",
       'N', 0, "503", "999", "", 'N',
       Ends::kAtPrefix, {kNotLocal}, 0, ""},
      {"zone 1, listed prefix: free",
       'N', 0, "503", "556", "1234", 'Y',
       Ends::kSent, {kTollFree, kSent}, 0, "15035561234"},
      {"zone 1, prefix not listed, authorized: never charged",
       'Y', 5, "503", "999", "0000", 'N',
       Ends::kSent, {kSent}, 5, "5039990000"},
      {"zone 2, prefix not listed, authorized but short of credits",
       'Y', 1, "206", "999", "", 'N',
       Ends::kAtPrefix, {kNoCredits}, 1, ""},
      {"zone 3, prefix not listed, authorized: charged",
       'Y', 5, "360", "999", "0000", 'N',
       Ends::kSent, {kSent}, 3, "3609990000"},
      {"long distance without authorization",
       'N', 9, "212", "", "", 'N',
       Ends::kAtAreaCode, {kNoAuthorization}, 9, ""},
      {"long distance, authorization exhausted",
       'Y', 1, "212", "", "", 'N',
       Ends::kAtAreaCode, {kExhausted}, 1, ""},
      {"long distance with just enough credits",
       'Y', 2, "212", "555", "1234", 'Y',
       Ends::kSent, {kSent}, 0, "12125551234"},
      {"800 without authorization or credits: free",
       'N', 0, "800", "555", "1234", 'Y',
       Ends::kSent, {kSent}, 0, "18005551234"},
      {"a flag neither Y nor N passes every test but the last look at credits",
       'X', 1, "", "999", "1234", 'N',
       Ends::kAtLastCheck, {kLastCheck}, 1, ""},
      {"local, prefix not listed, authorized: charged",
       'Y', 5, "", "999", "1234", 'N',
       Ends::kSent, {kSent}, 3, "9991234"},
  };
  // clang-format on
  for (const Attempt& attempt : attempts) {
    Dispatch(attempt);
    if (HasFatalFailure()) return;
  }
  Leave();
}

// A program that never ends: it notes its number and waits for ever.
constexpr std::string_view kHangingProgram = R"sh(#!/bin/sh
echo $$ >HUNG.PID
exec sleep 1000000
)sh";

// A transfer or a fax program that never ends does not keep the node: the
// caller's hang-up or the board's stop ends it and the call. A fax stopped
// half way is not charged, and the upload it was given is gone.
TEST_F(FaxService, TheCallsEndEndsAProgramThatNeverEnds) {
  const struct {
    const char* what;
    const char* program;
    bool board_stops;
  } cases[] = {{"transfer, caller hangs up", "ZMD.BAT", false},
               {"fax, caller hangs up", "BITFAX", false},
               {"fax, the board stops the door", "BITFAX", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool fax = std::string_view(c.program) == "BITFAX";
    const std::string program = node.Read(c.program);
    fs::remove(node / "HUNG.PID");
    WriteDoorSys(/*sysop=*/false);
    node.Write("FAXUSER.DAT", AccountsWithOwn('Y', 5, 10));
    StartCall();
    ToMenu();
    ASSERT_FALSE(HasFatalFailure());
    if (fax) {
      UploadLetter();
      ASSERT_FALSE(HasFatalFailure());
    }
    node.Write(c.program, std::string(kHangingProgram));

    if (fax) {
      Type("4");
      ASSERT_TRUE(Next("Enter Area Code"));
      Answer("360", 3);
      ASSERT_TRUE(Next("Enter Prefix: "));
      Answer("999", 3);
      ASSERT_TRUE(Next("Enter Number: "));
      Answer("0000", 4);
      ASSERT_TRUE(Next(", Correct? [Y/N]: "));
      Type("Y");
      ASSERT_TRUE(Next("Need to be Added to Place This Call"));
      Type("N");
      ASSERT_TRUE(Next(testing::kPleaseWait));
    } else {
      Type("1");
      ASSERT_TRUE(Next(kUploadPrompt));
      Type("letter.txt\r");
    }
    ASSERT_TRUE(door->PumpUntil([&] { return !node.Read("HUNG.PID").empty(); }))
        << door->caller_screen().Text();
    const pid_t hung = std::stoi(node.Read("HUNG.PID"));

    if (c.board_stops) {
      door->Signal(SIGTERM);
    } else {
      door->CallerHangsUp();
    }
    EXPECT_EQ(door->WaitForExit(), 0);
    EXPECT_TRUE(EndsSoon(hung));
    EXPECT_TRUE(
        SameModes(door->ConsoleModes(), door->console_modes_at_start()));
    EXPECT_FALSE(node.Exists("HINGEX.ERR"));
    EXPECT_FALSE(node.Exists("LETTER.TXT"));
    if (fax) {
      EXPECT_EQ(node.Read("FAXUSER.DAT"), AccountsWithOwn('Y', 5, 10));
    }
    node.Write(c.program, program);
    uploaded = false;
    seen = 0;
  }
}

// The board's record number 1 is the sysop, whose own account is record 3.
TEST_F(FaxService, SysopEditsListsAndDeletesAccounts) {
  WriteDoorSys(/*sysop=*/true);
  AccountRecord carol = Account("Carol King", 1, 5, 9, 'N');
  carol.Reserved = std::string(49, 'r');  // carried through every write
  const AccountRecord alice = Account("ALICE SMITH", 4, 1, 2, 'N');
  const AccountRecord bob = Account("BOB JONES", 5, 6, 7, 'Y');
  const AccountRecord own = Account(kCaller, 0, 4, 0, 'N');
  node.Write("FAXUSER.DAT", Records({alice, bob, own, carol}));
  StartCall();
  ToMenu();
  ASSERT_FALSE(HasFatalFailure());
  const TerminalScreen& screen = door->caller_screen();
  const auto row = [](std::string_view number, std::string_view name,
                      std::string_view rest) {
    return std::string(number) + "  " + AccountName(name) + std::string(rest);
  };

  Type("*");
  ASSERT_TRUE(Next("Telvo Sysop Menu"));
  ASSERT_TRUE(Next(kSysopPrompt));
  Type("1");
  ASSERT_TRUE(Next("Enter User Number to Edit [?=List, Q=Quit] : "));
  Answer("?", 3);
  ASSERT_TRUE(Next("Enter User Number to Edit [?=List, Q=Quit] : "));
  EXPECT_TRUE(screen.Shows(
      "Num  Name                            Pages   Sent    Prot   L/D"));
  for (const std::string& listed :
       {row("  1", "ALICE SMITH", "      4       2   X CRC   N"),
        row("  2", "BOB JONES", "      5       7  Zmodem   Y"),
        row("  3", kCaller, "      0       0  Ymodem   N"),
        row("  4", "Carol King", "      1       9  Y 1K G   N")}) {
    EXPECT_TRUE(screen.Shows(listed)) << listed << "\n" << screen.Text();
  }

  // Every field of record 4, then Q writes it once and leaves the editing.
  Answer("4", 3);
  const std::string_view kField = "Enter Field Letter to Edit [Q=Quit] : ";
  const struct {
    const char* letter;
    std::string_view prompt;
    std::string answer;
    std::size_t max_len;
  } edits[] = {{"A", "Enter User Name [30 char max] : ", "c. king-jones", 30},
               {"B", "Enter Page Credits : ", "12", 5},
               {"C", "Enter Pages Sent : ", "3", 5},
               {"D", "Long Distance? [Y/N] : ", "y", 1}};
  for (const auto& edit : edits) {
    ASSERT_TRUE(Next(kField));
    Type(edit.letter);
    ASSERT_TRUE(Next(edit.prompt));
    Answer(edit.answer, edit.max_len);
  }
  ASSERT_TRUE(Next(kField));
  for (std::string_view shown :
       {"(A> Name.......C. KING-JONES", "(B> Pages......12", "(C> Sent.......3",
        "    Protocol...Ymodem 1K-G", "(D> Long Dst...Y"}) {
    EXPECT_TRUE(screen.Shows(shown)) << shown << "\n" << screen.Text();
  }
  Type("Q");
  ASSERT_TRUE(Next(kSysopPrompt));
  AccountRecord edited = carol;
  edited.Name = AccountName("C. KING-JONES");
  edited.PageCredits = 12;
  edited.PagesSent = 3;
  edited.LongDistance = 'Y';
  const std::string before_delete = Records({alice, bob, own, edited});
  EXPECT_EQ(node.Read("FAXUSER.DAT"), before_delete);

  // Record 1 goes; the others move down one, and the list says so.
  Type("2");
  const std::string_view kDelete =
      "Enter User Number to Delete [?=List, Q=Quit] : ";
  ASSERT_TRUE(Next(kDelete));
  Answer("1", 3);
  ASSERT_TRUE(Next("Delete This Account? [Y/N] : "));
  EXPECT_TRUE(screen.Shows("(A> Name.......ALICE SMITH"));
  Type("y");
  ASSERT_TRUE(Next("User Account Deleted..."));
  ASSERT_TRUE(Next(kPause));
  Type("\r");
  ASSERT_TRUE(Next(kDelete));
  Answer("?", 3);
  ASSERT_TRUE(Next(kDelete));
  for (const std::string& listed :
       {row("  1", "BOB JONES", "      5       7  Zmodem   Y"),
        row("  2", kCaller, "      0       0  Ymodem   N"),
        row("  3", "C. KING-JONES", "     12       3  Y 1K G   Y")}) {
    EXPECT_TRUE(screen.Shows(listed)) << listed << "\n" << screen.Text();
  }
  EXPECT_FALSE(screen.Shows("ALICE SMITH"));
  Answer("Q", 3);
  ASSERT_TRUE(Next(kSysopPrompt));
  EXPECT_EQ(node.Read("FAXUSER.DAT"), Records({bob, own, edited}));
  EXPECT_EQ(node.Read("FAXUSER.BAK"), before_delete);
  EXPECT_FALSE(node.Exists("FAXUSER.TMP"));

  // The sysop's own record is now number 2; a new protocol lands there.
  Type("Q");
  ASSERT_TRUE(Next(kMenuPrompt));
  Type("5");
  ASSERT_TRUE(Next("Make Your Selection : "));
  Type("2");
  ASSERT_TRUE(Next(kMenuPrompt));
  AccountRecord own_after = own;
  own_after.Protocol = 2;
  EXPECT_EQ(node.Read("FAXUSER.DAT"), Records({bob, own_after, edited}));
  Leave();
}

// The sysop's own account is renamed twice during the call: by the sysop
// here, re-typing the board's mixed-case name (which the editor stores in
// capitals), and by a sysop on another node. Each time the account keeps its
// record: the fax goes out on its credits and the charge lands on it, with no
// new account made beside it.
TEST_F(FaxService, ARenamedAccountKeepsItsRecord) {
  std::vector<std::string> door_sys = SampleDoorSys();
  door_sys[0] = "COM2:";
  door_sys[9] = "John Q Doe";
  door_sys[25] = "1";  // the board's sysop
  node.Write("DOOR.SYS", JoinCrLf(door_sys));
  node.Write("FAXUSER.DAT",
             Records({anne, Account("John Q Doe", 9, 6, 10, 'Y')}));
  StartCall();
  ToMenu();
  ASSERT_FALSE(HasFatalFailure());

  Type("*");
  ASSERT_TRUE(Next(kSysopPrompt));
  Type("1");
  ASSERT_TRUE(Next("Enter User Number to Edit [?=List, Q=Quit] : "));
  Answer("2", 3);
  ASSERT_TRUE(Next("Enter Field Letter to Edit [Q=Quit] : "));
  Type("A");
  ASSERT_TRUE(Next("Enter User Name [30 char max] : "));
  Answer("john q doe", 30);
  ASSERT_TRUE(Next("Enter Field Letter to Edit [Q=Quit] : "));
  Type("Q");
  ASSERT_TRUE(Next(kSysopPrompt));
  Type("Q");
  ASSERT_TRUE(Next(kMenuPrompt));
  ASSERT_EQ(node.Read("FAXUSER.DAT"),
            Records({anne, Account("JOHN Q DOE", 9, 6, 10, 'Y')}));

  // Zone 3, a prefix not listed: two pages charged to whatever the account
  // is called by then.
  const auto send_charged_fax = [&] {
    UploadLetter();
    if (HasFatalFailure()) return;
    const std::size_t start = door->caller_bytes().size();
    seen = start;
    Type("4");
    ASSERT_TRUE(Next("Enter Area Code"));
    Answer("360", 3);
    ASSERT_TRUE(Next("Enter Prefix: "));
    Answer("999", 3);
    ASSERT_TRUE(Next("Enter Number: "));
    Answer("0000", 4);
    ASSERT_TRUE(Next(", Correct? [Y/N]: "));
    Type("Y");
    ASSERT_TRUE(Next("Need to be Added to Place This Call"));
    Type("N");
    ASSERT_TRUE(Next(kPause));
    Type("\r");
    ASSERT_TRUE(Next(kMenuPrompt));
    EXPECT_TRUE(
        Contains(door->caller_bytes().substr(start, seen - start), kSent));
  };
  send_charged_fax();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(node.Read("FAXUSER.DAT"),
            Records({anne, Account("JOHN Q DOE", 7, 6, 12, 'Y')}));

  // A sysop on another node renames the record in place.
  node.Write("FAXUSER.DAT",
             Records({anne, Account("J. Q. DOE", 7, 6, 12, 'Y')}));
  send_charged_fax();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(node.Read("FAXUSER.DAT"),
            Records({anne, Account("J. Q. DOE", 5, 6, 14, 'Y')}));
  EXPECT_EQ(BitfaxRuns().size(), 2u);
  Leave();
}

// Typing and files meant to reach a shell or another file. Each gets the
// ordinary outcome, and the node directory holds nothing but its own files.
TEST_F(FaxService, HostileNamesNumbersAndListsReachNothing) {
  node.Write("FAXUSER.DAT", AccountsWithOwn('N', 0, 10));
  node.Write("NOTES.TXT", "the sysop's notes\r\n");
  // Local: 555, a blank line, a value no entry holds (which as 16 bits would
  // be 536), a place name (0). Zone 1: a line of blanks (0). Zone 2: only
  // empty lines. Zone 3: no file (the single entry 0).
  node.Write("FAXLOCAL.TXT",
             CrLfLines({"555 Main Street exchange", "", "66072", "Downtown"}));
  node.Write("FAXZONE1.TXT", CrLfLines({"", "   ", ""}));
  node.Write("FAXZONE2.TXT", CrLfLines({"", ""}));
  StartCall();
  // The sysop is told about the value that fits no entry, and a key cuts
  // the time given to read it short.
  ASSERT_TRUE(door->ConsoleShows(
      "FAXLOCAL.TXT, line 3: 66072 is outside -32768 to 32767, skipped"));
  door->SysopTypes("x");
  ToMenu();
  ASSERT_FALSE(HasFatalFailure());
  const std::set<std::string> files = Listing(node.path());

  const struct {
    const char* name;
    std::string_view refusal;
  } names[] = {
      {"../x", "Please give just a file name, such as LETTER.TXT,"},
      {"/etc/passwd", "Please give just a file name, such as LETTER.TXT,"},
      {"-rf", "Please give just a file name, such as LETTER.TXT,"},
      {"a;b", "Please give just a file name, such as LETTER.TXT,"},
      {"$(id)", "Please give just a file name, such as LETTER.TXT,"},
      {"notes.txt", "A file named NOTES.TXT is already here."},
      {"faxuser.dat", "FAXUSER.DAT is one of the fax service's own files."},
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name.name);
    const std::size_t start = door->caller_bytes().size();
    Type("1");
    ASSERT_TRUE(Next(kUploadPrompt));
    Type(std::string(name.name) + "\r");
    ASSERT_TRUE(Next(name.refusal));
    ASSERT_TRUE(Next(kPause));
    Type("\r");
    ASSERT_TRUE(Next(kMenuPrompt));
    EXPECT_FALSE(Contains(door->caller_bytes().substr(start), "now, using"));
  }

  // The caller names LETTER.TXT, but their program sends the account file
  // and a fax program of its own. Neither joins the node's files.
  outside.Write("FAXUSER.DAT", std::string(86, 'Z'));
  outside.Write("bitfax", "#!/bin/sh\ntouch PWNED\n");
  Upload("letter.txt", {"FAXUSER.DAT", "bitfax"});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(node.Read("FAXUSER.DAT"), AccountsWithOwn('N', 0, 10));
  EXPECT_EQ(node.Read("BITFAX"), kRecordingBitfax);
  EXPECT_EQ(Listing(node.path()), files);

  // The letters typed are small ones; capitals would do the same.
  // clang-format off
  const Attempt attempts[] = {
      {"what the upload left: nothing to send",
       'N', 0, "", "", "", 'N',
       Ends::kNoFile, {kNoFile}, 0, ""},
      {"a value too big for an entry is skipped, not wrapped",
       'N', 0, "", "536", "", 'N',
       Ends::kAtPrefix, {kNotLocal}, 0, ""},
      {"a list of empty lines is empty",
       'N', 0, "206", "000", "", 'N',
       Ends::kAtPrefix, {kNotLocal}, 0, ""},
      {"a line of blanks is the entry 0",
       'N', 0, "503", "abc", "1234", 'N',
       Ends::kDeclined, {kTollFree}, 0, ""},
      {"a missing list is the entry 0",
       'N', 0, "360", "000", "1234", 'N',
       Ends::kDeclined, {kTollFree}, 0, ""},
      {"shell characters in prefix and number, free by the place name's 0",
       'N', 0, "", ";>p", "wned", 'N',
       Ends::kBusy, {kTollFree, kBusy}, 0, ";>pwned"},
      {"shell characters in the area code of an authorized caller",
       'Y', 5, "$(>", "pwn", "ed);", 'Y',
       Ends::kBusy, {kBusy}, 5, "1$(>pwned);"},
  };
  // clang-format on
  for (const Attempt& attempt : attempts) {
    Dispatch(attempt);
    if (HasFatalFailure()) return;
  }
  // The demo's BITFAX refused both numbers: no outbox, no pwned, nothing new.
  std::set<std::string> expected = files;
  expected.insert("ARGV.LOG");
  EXPECT_EQ(Listing(node.path()), expected);
  Leave();
}

}  // namespace
}  // namespace telvo::e2e
