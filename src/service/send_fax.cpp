#include "service/send_fax.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/file_status.h"
#include "files/open_file.h"
#include "files/paths.h"
#include "files/remove_file.h"
#include "framework/call_end_watch.h"
#include "framework/carrier_lost.h"
#include "framework/get_input.h"
#include "framework/pauses.h"
#include "lowlevel/file_tests.h"
#include "lowlevel/letter_case.h"
#include "screen/markup.h"
#include "service/account_file.h"
#include "service/fax_charge.h"
#include "service/fax_number.h"
#include "service/page_count.h"

namespace telvo {
namespace {

constexpr std::size_t kJudgedTail = 9;

// What one dispatch works with; nothing of it outlives the call of SendFax.
struct FaxCall {
  std::int32_t Pages = 1;
  std::string EnteredAreaCode;
  std::string Prefix;
  std::string Number;
  std::string DialString;
  bool TollFree = false;
};

// A prompt: the caller's answer follows on the same line.
void Say(Door& door, std::string_view text, std::int16_t fg,
         std::int16_t col = 0) {
  PrintMarkup(door.display, text, {.fg = fg, .col = col});
}

void SayLine(Door& door, std::string_view text, std::int16_t fg) {
  PrintMarkup(door.display, text, {.fg = fg, .newline = true});
}

void SayAndPause(Door& door, std::string_view text, std::int16_t fg) {
  SayLine(door, text, fg);
  PauseForEnter(door);
}

// The caller's answer to one question, echoed in white.
std::string Ask(Door& door, std::int16_t max_length) {
  GetInput(door, max_length, 0, 15, 0);
  return door.display.InputText;
}

// The upload as it lies in the node directory, when there is one to send.
// Only a plain file directly in the directory qualifies: whatever the name
// holds, nothing elsewhere is ever sent or deleted.
std::optional<std::string> UploadOnDisk(const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
    return std::nullopt;
  }
  std::string path = ResolvePath(name);
  if (!IsPlainFile(path)) return std::nullopt;
  return path;
}

std::int64_t FileLength(const std::string& path) {
  // Without waiting, in case the file was swapped for a FIFO since the test.
  return OpenFile(path, FileAccess::kReadNoWait).Size();
}

void RemoveLog() {
  if (FileExists(kBitfaxLog)) RemoveFile(ResolvePath(kBitfaxLog));
}

// True, false, or nothing when BITFAX left no log at all. A log without a
// single line (zero bytes) holds no "OK" and so says not sent.
std::optional<bool> LogSaysSent() {
  if (!FileExists(kBitfaxLog)) return std::nullopt;
  TextReader reader(ResolvePath(kBitfaxLog));
  std::string line, last;
  bool any = false;
  while (reader.ReadLine(line)) {
    last.swap(line);
    any = true;
  }
  return any && BitfaxLineSaysSent(last);
}

// Every refusal once the prefix is known: the account may lack the
// authorization, or hold it without the credits for this file.
bool RefusedAsNotFree(Door& door, const AccountRecord& account,
                      std::int32_t pages) {
  if (account.LongDistance == 'Y' && account.PageCredits < pages) {
    SayAndPause(door, "Sorry, You do not have Long Distance Authorization", 11);
    return true;
  }
  if (account.LongDistance == 'N') {
    SayAndPause(door, "Not a Local Number!", 11);
    return true;
  }
  return false;
}

void SearchList(Door& door, const PrefixList& list, std::int32_t prefix,
                FaxCall& call) {
  if (PrefixListed(list, prefix)) {
    SayLine(door, "Toll Free Faxing Authorized", 11);
    call.TollFree = true;
  }
}

// Area code, prefix and number, with every test that can refuse the call on
// the way. False when the dispatch ends here.
bool TakeNumber(FaxService& service, FaxCall& call) {
  Door& door = service.door;
  const ServiceSettings& settings = service.settings;
  const AccountRecord& account = service.AccountBuffer;

  Say(door, "Enter Area Code `[ENTER=Local]`: ", 14);
  call.EnteredAreaCode = Ask(door, 3);
  const std::string& area = call.EnteredAreaCode;
  call.TollFree = false;

  // A long-distance call is refused before the prefix is even asked.
  if (IsLongDistance(area, settings)) {
    if (account.LongDistance == 'Y' && account.PageCredits < call.Pages) {
      SayAndPause(door, "Sorry, You have exhausted Long Distance Authorization",
                  11);
      return false;
    }
    if (account.LongDistance == 'N') {
      SayAndPause(door, "Sorry!, You do not have Long Distance Authorization",
                  11);
      return false;
    }
  }

  Say(door, "Enter Prefix: ", 14, 18);
  call.Prefix = Ask(door, 3);
  if (call.Prefix.size() < 3) return false;

  // An 800 call is free: no list, no test.
  if (area != kFreephoneAreaCode) {
    const std::int32_t prefix = PrefixValue(call.Prefix);
    // A zone configured as an empty line claims the calls without area code,
    // so the local list only speaks when all three zones have one.
    if (area.empty() && !settings.AreaCode1.empty() &&
        !settings.AreaCode2.empty() && !settings.AreaCode3.empty()) {
      SearchList(door, service.LocalPrefixes, prefix, call);
      if (!call.TollFree && RefusedAsNotFree(door, account, call.Pages)) {
        return false;
      }
    }
    // Each zone on its own: two zones with the same code are both searched.
    if (area == settings.AreaCode1)
      SearchList(door, service.Zone1Prefixes, prefix, call);
    if (area == settings.AreaCode2)
      SearchList(door, service.Zone2Prefixes, prefix, call);
    if (area == settings.AreaCode3)
      SearchList(door, service.Zone3Prefixes, prefix, call);
    if (!call.TollFree && RefusedAsNotFree(door, account, call.Pages)) {
      return false;
    }
  }

  Say(door, "Enter Number: ", 14, 18);
  call.Number = Ask(door, 4);
  return call.Number.size() >= 4;
}

// The caller confirms the number and says whether it needs a leading 1.
bool Confirm(Door& door, FaxCall& call) {
  NewLines(door.display, 1);
  Say(door,
      FaxDestination(call.EnteredAreaCode, call.Prefix, call.Number) +
          ", Correct? [Y/N]: ",
      11);
  if (UpperCase(Ask(door, 1)) != "Y") return false;

  Say(door,
      "Does a }[}^1^}]} Need to be Added to Place This Call "
      "[{Y{/{N{]?:",
      11);
  const std::string answer = UpperCase(Ask(door, 1));
  if (answer != "Y" && answer != "N") return false;
  call.DialString = FaxDialString(answer == "Y", call.EnteredAreaCode,
                                  call.Prefix, call.Number);
  return true;
}

// Runs BITFAX with the upload and the digits, each one argument of its own:
// no shell ever reads what the caller typed. Its output goes to the sysop's
// terminal, which the console hands over meanwhile and repaints afterwards.
// False when the call ended before BITFAX did, which was then stopped.
bool RunBitfax(Door& door, const std::string& upload,
               const std::string& dial_string) {
  if (!FileExists(kBitfaxProgram)) {
    throw RunTimeError(
        kErrFileNotFound,
        std::string(kBitfaxProgram) + ": no fax program in the node directory");
  }
  std::string program = ResolvePath(kBitfaxProgram);
  if (program.find('/') == std::string::npos) program = "./" + program;
  const std::vector<std::string> argv = {program, "-F" + upload,
                                         "-P" + dial_string};

  Console& console = door.console();
  const int terminal = console.TerminalFd();
  if (terminal >= 0) console.Suspend();
  const int status = door.platform.programs.Run(
      argv,
      ProgramIo{.stdin_fd = -1, .stdout_fd = terminal, .stderr_fd = terminal},
      WatchForCallEnd(door));
  if (terminal >= 0) console.Resume();
  if (status == -1) {
    throw RunTimeError(kErrPathFileAccess,
                       program + ": the fax program could not be started");
  }
  return status != kProgramAbandoned;
}

void Charge(FaxService& service, const FaxCall& call) {
  ChargeFax(
      service, call.Pages,
      ChargesPages(call.EnteredAreaCode, service.settings, call.TollFree));
}

void Dispatch(FaxService& service) {
  Door& door = service.door;
  RereadAccount(service);
  NewLines(door.display, 3);

  const std::optional<std::string> upload =
      UploadOnDisk(service.UploadFileName);
  if (!upload) {
    SayAndPause(door, "No file to send!", 13);
    return;
  }

  FaxCall call;
  call.Pages = PageCount(FileLength(*upload));
  SayLine(door, "Ready To Send " + service.UploadFileName, 11);
  SayLine(door, "Number of Pages to Send = " + SignedNumberText(call.Pages), 4);
  NewLines(door.display, 1);

  if (!TakeNumber(service, call)) return;
  if (!Confirm(door, call)) return;

  // The last look at the credits, for every call that could cost pages.
  if (!call.TollFree && call.EnteredAreaCode != kFreephoneAreaCode &&
      service.AccountBuffer.PageCredits < call.Pages) {
    SayAndPause(door, "Sorry, Not Enough Page Credits Remaining", 11);
    return;
  }

  NewLines(door.display, 1);
  SayLine(door, "Please Wait, Your Fax is being sent...", 14);
  SayLine(door, "This may take a couple of minutes...", 14);
  // Only what this run writes may judge it, not a log an interrupted
  // earlier call left behind.
  RemoveLog();
  const bool finished = RunBitfax(door, *upload, call.DialString);

  const std::optional<bool> sent = LogSaysSent();
  if (!finished) {
    // The caller hung up or the board wants the node while the fax was going
    // out. Only a log that says it went through makes it sent: a program
    // stopped half way has no verdict, and no log is no proof here.
    RemoveLog();
    RemoveFile(*upload);
    if (sent == true) Charge(service, call);
    CarrierLost(door);
  }
  if (sent == false) {
    NewLines(door.display, 1);
    SayLine(door,
            "Line Busy, Unable to send your Fax at this time, please try later",
            5);
    // Used up before the pause, so that a caller who hangs up there leaves
    // nothing behind.
    RemoveLog();
    RemoveFile(*upload);
    PauseForEnter(door);
    return;
  }
  // No log at all counts as sent, without the message.
  if (sent == true) {
    NewLines(door.display, 1);
    SayLine(door, "Your file has been successfully `FAX`ed", 14);
  }
  RemoveLog();
  RemoveFile(*upload);
  Charge(service, call);
  PauseForEnter(door);
}

}  // namespace

bool BitfaxLineSaysSent(std::string_view last_line) {
  const std::size_t end = last_line.find_last_not_of(' ');
  last_line = end == std::string_view::npos ? std::string_view()
                                            : last_line.substr(0, end + 1);
  if (last_line.size() > kJudgedTail) {
    last_line.remove_prefix(last_line.size() - kJudgedTail);
  }
  return last_line.find("OK") != std::string_view::npos;
}

void SendFax(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] { Dispatch(service); });
}

}  // namespace telvo
