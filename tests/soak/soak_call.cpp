#include "soak_call.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "door_process.h"
#include "service/account_record.h"
#include "soak_processes.h"
#include "testing/temp_dir.h"

namespace telvo::soak {
namespace fs = std::filesystem;
using e2e::DoorOptions;
using e2e::DoorProcess;

namespace {

constexpr std::string_view kPause = "> to Continue";
constexpr std::string_view kMore = "to Exit";
// The pause after the last page, told from the page prompt that also says
// "to Continue".
constexpr std::string_view kLastPause = "to Continue \x1b[0m";
constexpr std::string_view kMenu = "Your Choice? ";
constexpr std::string_view kUploadPrompt =
    "Enter Name + Extension of ASCII File to Upload : ";
constexpr std::string_view kReceiverReady = "**\030B01";
constexpr std::string_view kSent = "Your file has been successfully ";
constexpr std::string_view kPageDown = "\x1b[6~";
constexpr int kLimitMs = 30000;
// DOOR.SYS lines (from 0) that a call may change: the date of the last call
// (written back as mm-dd-yy), the seconds and minutes left, and the graphics
// mode that the colour key switches.
const std::set<std::size_t> kWrittenLines = {16, 17, 18, 19};

// What the caller is told at the end of a call that has a caller left.
std::string_view EndingText(Ending ending) {
  switch (ending) {
    case Ending::kLogOff:
      return "Thanks for calling";
    case Ending::kTimeLimit:
      return "Sorry, but your time has expired!";
    default:
      return {};
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The caller's record as the file holds it now, read under a shared lock of
// the whole file, as the doors lock it to append.
std::optional<AccountRecord> ReadAccount(const fs::path& file,
                                         const std::string& name,
                                         std::string& problem) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = "FAXUSER.DAT cannot be opened";
    return std::nullopt;
  }
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  fcntl(fd, F_SETLKW, &lock);
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (bytes.size() % kAccountRecordSize != 0) {
    problem = "FAXUSER.DAT holds a partial record (" +
              std::to_string(bytes.size()) + " bytes)";
  }
  const std::string stored = AccountName(name);
  std::optional<AccountRecord> found;
  for (std::size_t at = 0; at + kAccountRecordSize <= bytes.size();
       at += kAccountRecordSize) {
    AccountRecord record = DecodeAccountRecord(
        std::string_view(bytes).substr(at, kAccountRecordSize));
    if (record.Name != stored) continue;
    if (found) problem = "two records for " + name;
    found = record;
  }
  if (!found && problem.empty()) problem = "no record for " + name;
  return found;
}

// A letter of a page or two, different for every upload.
std::string Letter(std::mt19937_64& random) {
  std::string text = "Dear Sir,\r\n\r\n";
  const std::size_t size = 2000 + random() % 9000;
  for (int i = 1; text.size() < size; ++i) {
    text += "Line " + std::to_string(i) +
            ": the parts arrived on time and in good order.\r\n";
  }
  return text + "Yours faithfully,\r\nJohn\r\n";
}

// The caller's side of one call.
class Caller {
 public:
  Caller(const SoakNode& node, const CallPlan& plan, CallRecord& record)
      : node_(node), plan_(plan), record_(record), random_(plan.seed ^ 0x5eed) {
    door_ = std::make_unique<DoorProcess>(
        node.dir().string(),
        DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
  }

  ~Caller() { StopSender(); }

  // Runs the plan to its ending and returns the exit status (-1: the door
  // did not end in time). Script trouble is noted as a failure.
  int Run() {
    if (!ToMenu()) return Abandon("no main menu");
    for (std::size_t i = 0; i < plan_.actions.size(); ++i) {
      const bool cut_here = plan_.during && i == plan_.ends_after;
      if (!cut_here && i == plan_.ends_after) break;
      cut_ = cut_here ? 1 + static_cast<int>(random_() % 8) : -1;
      if (!Do(plan_.actions[i])) {
        if (!cutting_)
          return Abandon(std::string("stuck in ") +
                         ActionName(plan_.actions[i]));
        break;
      }
      if (cut_here) break;
    }
    if (plan_.during && sender_ > 0) {
      // The transfer's bytes are sz's: nothing may read the line meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(plan_.delay_ms));
    } else if (plan_.during) {
      // The ending comes a moment into the action, wherever the door is.
      door_->PumpUntil([] { return false; }, plan_.delay_ms);
    }
    // The sysop's key is read at the door's next prompt, after the transfer;
    // the sysop's presses are watched for on the line, which is sz's till then.
    if (plan_.ending == Ending::kTimeLimit && sender_ > 0) AwaitSender();
    End();
    const int status = door_->WaitForExit(kLimitMs);
    StopSender();
    record_.received = door_->caller_bytes();
    const std::string_view said = EndingText(plan_.ending);
    if (!said.empty() &&
        record_.received.find(said, seen_) == std::string::npos) {
      record_.failures.push_back("the caller was never told \"" +
                                 std::string(said) + "\"");
    }
    return status;
  }

  const std::set<std::string>& upload_names() const { return uploads_; }
  pid_t door_pid() const { return door_->pid(); }
  // Pages of the faxes the caller was told went out; pages of a fax the call
  // ended under, which may or may not have been charged.
  int pages_sent() const { return pages_sent_; }
  int pages_maybe() const { return pages_maybe_; }

 private:
  int Abandon(const std::string& why) {
    record_.failures.push_back("script: " + why);
    door_->Signal(SIGKILL);
    door_->WaitForExit(kLimitMs);
    StopSender();
    record_.received = door_->caller_bytes();
    return -1;
  }

  // False once the cut is reached: the rest of the action is not done.
  bool Step() {
    if (cutting_) return false;
    if (cut_ < 0) return true;
    if (cut_-- == 0) cutting_ = true;
    return !cutting_;
  }

  void Type(std::string_view bytes) {
    record_.typed.append(bytes);
    door_->CallerTypes(bytes);
  }

  bool Next(std::string_view text, int limit_ms = kLimitMs) {
    std::size_t at = std::string::npos;
    const bool found = door_->PumpUntil(
        [&] {
          at = door_->caller_bytes().find(text, seen_);
          return at != std::string::npos;
        },
        limit_ms);
    if (found) seen_ = at + text.size();
    return found;
  }

  // Answers every pause until the menu prompt comes.
  bool BackToMenu() {
    for (;;) {
      std::size_t pause = std::string::npos, menu = std::string::npos;
      const std::string& got = door_->caller_bytes();
      if (!door_->PumpUntil(
              [&] {
                pause = got.find(kPause, seen_);
                menu = got.find(kMenu, seen_);
                return pause != std::string::npos || menu != std::string::npos;
              },
              kLimitMs)) {
        return false;
      }
      if (menu < pause) {
        seen_ = menu + kMenu.size();
        return true;
      }
      seen_ = pause + kPause.size();
      if (!Step()) return false;
      Type("\r");
    }
  }

  bool ToMenu() {
    for (int i = 0; i < 2; ++i) {
      if (!Next(kPause)) return false;
      Type("\r");
    }
    return Next(kMenu);
  }

  bool Key(std::string_view keys) {
    if (!Step()) return false;
    Type(keys);
    return true;
  }

  bool Do(Action action) {
    switch (action) {
      case Action::kColour:
        return Key("2") && Next(kMenu);
      case Action::kCredits:
        return Key("6") && BackToMenu();
      case Action::kProtocol:
        return Key("5") && Next("Make Your Selection : ") &&
               Key(std::to_string(1 + random_() % 6)) && Next(kMenu);
      case Action::kJunk:
        // Nothing in the burst is a menu key; the credits screen after it
        // shows when the door has read past it.
        return Key(JunkBytes(random_)) && Key("6") && BackToMenu();
      case Action::kLongLine:
        return Key("1") && Next(kUploadPrompt) &&
               Key(std::string(4095, '!') + "\r") && BackToMenu();
      case Action::kInstructions:
        return Instructions();
      case Action::kNoFile:
        if (!upload_.empty()) return true;
        return Key("4") && Next("No file to send!") && BackToMenu();
      case Action::kUpload:
        return Upload();
      case Action::kFax:
        return Fax(true);
      case Action::kDeclinedFax:
        return Fax(false);
    }
    return false;
  }

  bool Instructions() {
    if (!Key("3")) return false;
    for (;;) {
      std::size_t more = std::string::npos, pause = std::string::npos;
      const std::string& got = door_->caller_bytes();
      if (!door_->PumpUntil([&] {
            more = got.find(kMore, seen_);
            pause = got.find(kLastPause, seen_);
            return more != std::string::npos || pause != std::string::npos;
          })) {
        return false;
      }
      seen_ = std::min(more, pause) + 1;
      if (!Key("\r")) return false;
      if (pause < more) return Next(kMenu);
    }
  }

  // Zmodem chosen, then the caller's program sends a fresh letter.
  bool Upload() {
    const std::string name = "L" + std::to_string(uploads_.size() + 1) + "-" +
                             std::to_string(plan_.seed % 100000) + ".TXT";
    outside_.Write(name, Letter(random_));
    if (!(Key("5") && Next("Make Your Selection : ") && Key("6") &&
          Next(kMenu) && Key("1") && Next(kUploadPrompt) && Key(name + "\r") &&
          Next(kReceiverReady))) {
      return false;
    }
    uploads_.insert(name);
    seen_ = door_->caller_bytes().size();
    StartSender(name);
    if (!Step()) return false;  // the ending comes during the transfer
    if (!AwaitSender()) {
      record_.failures.push_back("script: sz did not finish");
      return false;
    }
    if (!Next(kMenu)) return false;
    ++record_.uploads;
    upload_ = name;
    return true;
  }

  // An upload waiting (made first when none is), then a charged number
  // dialled and either confirmed or refused.
  bool Fax(bool confirm) {
    if (upload_.empty() && !Upload()) return false;
    if (!Key("4") || !Next("Number of Pages to Send =")) return false;
    const std::size_t at = seen_;
    if (!Next("Enter Area Code")) return false;
    const int pages = std::atoi(door_->caller_bytes().c_str() + at);
    if (!(Key("360") && Next("Enter Prefix: ") && Key("999") &&
          Next("Enter Number: ") && Key("0000") &&
          Next(", Correct? [Y/N]: "))) {
      return false;
    }
    if (!confirm) return Key("N") && Next(kMenu);
    if (!(Key("Y") && Next("Need to be Added to Place This Call"))) {
      return false;
    }
    // From here BITFAX may run and charge whatever ends the call.
    pages_maybe_ += pages;
    const std::string uploaded = upload_;
    upload_.clear();
    if (!Key("N") || !Next(kPause)) return false;
    const std::string said = door_->caller_bytes().substr(at);
    pages_maybe_ -= pages;
    if (said.find(kSent) == std::string::npos) {
      record_.failures.push_back("fax of " + uploaded + " was not sent");
    } else {
      pages_sent_ += pages;
      ++record_.faxes_sent;
    }
    return Key("\r") && Next(kMenu);
  }

  void End() {
    switch (plan_.ending) {
      case Ending::kQuit:
        Type("Q");
        break;
      case Ending::kLogOff:
        Type("G");
        break;
      case Ending::kHangUp:
        // The caller's program goes with the connection.
        StopSender();
        door_->CallerHangsUp();
        break;
      case Ending::kTerm:
        door_->Signal(SIGTERM);
        break;
      case Ending::kHup:
        door_->Signal(SIGHUP);
        break;
      case Ending::kTimeLimit:
        // A timed wait the sysop's key cuts short (the credits line's)
        // takes the key as its own; the sysop presses again, as one would.
        for (int press = 0; press < 4; ++press) {
          door_->SysopTypes(kPageDown);
          if (door_->PumpUntil(
                  [&] {
                    return door_->caller_bytes().find(
                               EndingText(Ending::kTimeLimit), seen_) !=
                           std::string::npos;
                  },
                  7000)) {
            break;
          }
        }
        break;
    }
  }

  void StartSender(const std::string& name) {
    std::string path = outside_ / name;
    char sz[] = "/usr/bin/sz";
    char b[] = "-b", q[] = "-q";
    char* argv[] = {sz, b, q, path.data(), nullptr};
    const int line = door_->caller_fd();
    sender_ = fork();
    if (sender_ == 0) {
      alarm(60);  // a transfer that hangs ends sz, not the soak
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(line, 0);
      dup2(line, 1);
      dup2(null_fd, 2);
      execv(sz, argv);
      _exit(127);
    }
  }

  bool AwaitSender() {
    int status = -1;
    waitpid(sender_, &status, 0);
    sender_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  void StopSender() {
    if (sender_ <= 0) return;
    kill(sender_, SIGKILL);
    waitpid(sender_, nullptr, 0);
    sender_ = -1;
  }

  const SoakNode& node_;
  const CallPlan& plan_;
  CallRecord& record_;
  std::mt19937_64 random_;
  std::unique_ptr<DoorProcess> door_;
  testing::TempDir outside_;  // the caller's own disk
  std::size_t seen_ = 0;
  int cut_ = -1;
  bool cutting_ = false;
  pid_t sender_ = -1;
  std::set<std::string> uploads_;
  std::string upload_;  // waiting in the node directory to be faxed
  int pages_sent_ = 0;
  int pages_maybe_ = 0;
};

void CheckDropFile(CallRecord& record) {
  const std::string& before = record.drop_before;
  const std::string& after = record.drop_after;
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos;
         from = end + 2) {
      out.push_back(text.substr(from, end - from));
    }
    if (from != text.size()) out.push_back(text.substr(from) + "<no CR LF>");
    return out;
  };
  const std::vector<std::string> was = lines(before), now = lines(after);
  if (now.size() != was.size()) {
    record.failures.push_back("DOOR.SYS has " + std::to_string(now.size()) +
                              " lines, not " + std::to_string(was.size()));
    return;
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] != was[i] && !kWrittenLines.contains(i)) {
      record.failures.push_back("DOOR.SYS line " + std::to_string(i + 1) +
                                " changed: \"" + was[i] + "\" -> \"" + now[i] +
                                "\"");
    }
  }
}

void CheckCharges(CallRecord& record, const SoakNode& node,
                  const AccountRecord& before, const Caller& caller) {
  std::string problem;
  const std::optional<AccountRecord> after = ReadAccount(
      node.dir().parent_path() / "FAXUSER.DAT", node.CallerName(), problem);
  if (!problem.empty()) record.failures.push_back(problem);
  if (!after) return;
  const int sent = after->PagesSent - before.PagesSent;
  const int paid = before.PageCredits - after->PageCredits;
  if (sent != paid) {
    record.failures.push_back("pages sent rose by " + std::to_string(sent) +
                              " but credits fell by " + std::to_string(paid));
  }
  const int low = caller.pages_sent();
  const int high = low + caller.pages_maybe();
  if (sent != low && sent != high) {
    record.failures.push_back(
        "charged " + std::to_string(sent) + " pages, not " +
        std::to_string(low) +
        (high != low ? " (or " + std::to_string(high) + ")" : ""));
  }
}

void CheckFilesLeft(CallRecord& record, const SoakNode& node,
                    const std::set<std::string>& uploads) {
  for (const std::string& name : Listing(node.dir())) {
    if (node.own_files().contains(name) || uploads.contains(name)) continue;
    if (name == "HINGEX.ERR") {
      record.failures.push_back("HINGEX.ERR: " +
                                ReadFile(node.dir() / "HINGEX.ERR"));
    } else {
      record.failures.push_back("left in the node directory: " + name);
    }
  }
  for (const std::string& name : Listing(node.dir().parent_path())) {
    if (name != "FAXUSER.DAT" && !name.starts_with("node")) {
      record.failures.push_back("left in the board directory: " + name);
    }
  }
}

// Ready for the next call: the uploads and the rendered pages go, and so does
// anything a failure left.
void TidyNode(const SoakNode& node) {
  for (const std::string& name : Listing(node.dir())) {
    if (!node.own_files().contains(name)) fs::remove_all(node.dir() / name);
  }
  std::error_code ignored;
  fs::remove_all(node.dir() / "outbox", ignored);
}

}  // namespace

CallRecord RunCall(const SoakNode& node, const CallPlan& plan) {
  CallRecord record;
  record.plan = plan;
  record.node = node.number();
  const auto start = std::chrono::steady_clock::now();
  TidyNode(node);
  record.drop_before = node.DoorSys(plan.ending);
  std::ofstream(node.dir() / "DOOR.SYS", std::ios::binary)
      << record.drop_before;
  std::string problem;
  const std::optional<AccountRecord> before = ReadAccount(
      node.dir().parent_path() / "FAXUSER.DAT", node.CallerName(), problem);
  if (!before) {
    record.failures.push_back("before the call: " + problem);
    return record;
  }

  std::set<std::string> uploads;
  {
    Caller caller(node, plan, record);
    record.status = caller.Run();
    uploads = caller.upload_names();
    const int expected = ExpectedStatus(plan.ending);
    if (record.status != expected) {
      record.failures.push_back("exit status " + std::to_string(record.status) +
                                ", not " + std::to_string(expected));
    }
    for (const std::string& left :
         ProcessesLeft(caller.door_pid(), node.dir())) {
      record.failures.push_back("process left: " + left);
    }
    record.drop_after = ReadFile(node.dir() / "DOOR.SYS");
    CheckDropFile(record);
    CheckCharges(record, node, *before, caller);
  }
  CheckFilesLeft(record, node, uploads);
  record.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  return record;
}

void WriteAccounts(const fs::path& board,
                   const std::vector<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) {
    AccountRecord account = NewAccount(name);
    account.PageCredits = 30000;
    account.LongDistance = 'Y';
    account.Protocol = 6;
    bytes += EncodeAccountRecord(account);
  }
  std::ofstream(board / "FAXUSER.DAT", std::ios::binary) << bytes;
}

}  // namespace telvo::soak
