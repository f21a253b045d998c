#include "service/edit_account.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "dropfiles/numbers.h"
#include "errors/run_time_error.h"
#include "framework/get_input.h"
#include "framework/pauses.h"
#include "lowlevel/letter_case.h"
#include "screen/markup.h"
#include "service/account_file.h"
#include "service/sysop_menu.h"

namespace telvo {
namespace {

constexpr std::int32_t kLargestCount = std::numeric_limits<std::int16_t>::max();

// Shows a prompt and returns the sysop's answer as typed.
std::string Ask(Door& door, std::string_view prompt, std::int16_t max_length) {
  PrintMarkup(door.display, prompt, {.fg = 14});
  GetInput(door, max_length, 0, 15, 0);
  return door.display.InputText;
}

// Whether the number an answer starts with is below zero before any
// rounding: "-0.4" is refused like "-1", while "-0" is simply zero.
bool IsBelowZero(std::string_view answer) {
  std::size_t pos = answer.find_first_not_of(' ');
  if (pos == std::string_view::npos || answer[pos] != '-') return false;
  bool point = false;
  for (++pos; pos < answer.size(); ++pos) {
    const char c = answer[pos];
    if (c >= '1' && c <= '9') return true;
    if (c == '.' && !point) {
      point = true;
    } else if (c != '0') {
      return false;
    }
  }
  return false;
}

// The record number an answer asks for; the prompts take three characters,
// so it always fits.
std::int32_t RecordNumberOf(std::string_view answer) { return ToInt32(answer); }

bool IsRecordOnFile(std::int32_t n) {
  return n >= 1 && n <= AccountFile().Count();
}

// Page credits and pages sent: the five-character prompt reaches 99999, but
// the file holds 16 bits, so a larger answer is refused out loud rather than
// wrapped into a negative count. A negative answer is refused silently.
void EditCount(Door& door, std::string_view prompt, std::int16_t& field,
               bool& changed) {
  NewLines(door.display, 1);
  const std::string answer = Ask(door, prompt, 5);
  if (IsBelowZero(answer)) return;
  const std::int32_t value = ToInt32(answer);
  if (value > kLargestCount) {
    NewLines(door.display, 1);
    PrintMarkup(door.display,
                std::string_view("Too large: 32767 is the most this field "
                                 "holds. It was not changed."),
                {.fg = 12, .newline = true});
    PauseForEnter(door);
    return;
  }
  field = static_cast<std::int16_t>(value);
  changed = true;
}

// Which fields the sysop set while editing a record.
struct EditedFields {
  bool name = false, credits = false, sent = false, long_distance = false;
  bool Any() const { return name || credits || sent || long_distance; }
};

// Edits record n field by field until "Q", then writes it once if anything
// changed. The file is neither held open nor locked while the sysop types;
// the write puts only the fields the sysop set onto the record as it is on
// disk then, so a charge another node made meanwhile is kept.
void EditRecordNumber(FaxService& service, std::int32_t n) {
  Door& door = service.door;
  Display& display = door.display;
  AccountRecord& record = service.EditRecord;
  EditedFields edited;
  const ChosenAccount chosen = ChooseAccount(n, record);

  for (;;) {
    ShowAccountFields(service);
    NewLines(display, 1);
    const std::string letter =
        UpperCase(Ask(door, "Enter Field Letter to Edit [Q=Quit] : ", 1));
    if (letter == "Q") break;
    if (letter == "A") {
      NewLines(display, 1);
      const std::string name =
          Ask(door, "Enter User Name [30 char max] : ", 30);
      if (!name.empty()) {
        record.Name = AccountName(UpperCase(name));
        edited.name = true;
      }
    } else if (letter == "B") {
      EditCount(door, "Enter Page Credits : ", record.PageCredits,
                edited.credits);
    } else if (letter == "C") {
      EditCount(door, "Enter Pages Sent : ", record.PagesSent, edited.sent);
    } else if (letter == "D") {
      NewLines(display, 1);
      const std::string answer =
          UpperCase(Ask(door, "Long Distance? [Y/N] : ", 1));
      if (answer == "Y" || answer == "N") {
        record.LongDistance = answer[0];
        edited.long_distance = true;
      }
    }
  }
  if (!edited.Any()) return;
  const AccountRecord wanted = record;
  const std::optional<AccountRecord> stored =
      UpdateAccountRecord(chosen, [&](AccountRecord& on_disk) {
        if (edited.name) on_disk.Name = wanted.Name;
        if (edited.credits) on_disk.PageCredits = wanted.PageCredits;
        if (edited.sent) on_disk.PagesSent = wanted.PagesSent;
        if (edited.long_distance) on_disk.LongDistance = wanted.LongDistance;
      });
  // An account that another node deleted meanwhile stays deleted.
  if (stored) record = *stored;
}

// Shows record n and removes it once the sysop confirms.
void ConfirmAndDelete(FaxService& service, std::int32_t n) {
  Door& door = service.door;
  Display& display = door.display;
  const ChosenAccount chosen = ChooseAccount(n, service.EditRecord);
  NewLines(display, 1);
  ShowAccountFields(service);
  NewLines(display, 1);
  if (UpperCase(Ask(door, "Delete This Account? [Y/N] : ", 1)) != "Y") return;
  // Also moves the caller's own AccountRecNo when their record shifted.
  DeleteAccountRecord(service, chosen);
  NewLines(display, 1);
  PrintMarkup(display, std::string_view("User Account Deleted..."),
              {.fg = 11, .newline = true});
  PauseForEnter(door);
}

// Asks for a user number until the answer names a record on file (its
// number) or is "Q" (0); "?" lists the accounts and asks again.
std::int32_t AskRecordOnFile(FaxService& service, std::string_view prompt) {
  Door& door = service.door;
  for (;;) {
    NewLines(door.display, 1);
    const std::string answer = UpperCase(Ask(door, prompt, 3));
    const std::int32_t n = RecordNumberOf(answer);
    if (n == 0) {
      if (answer == "?") ListAccounts(service);
    } else if (IsRecordOnFile(n)) {
      return n;
    }
    if (answer == "Q") return 0;
  }
}

}  // namespace

void EditAccount(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    NewLines(service.door.display, 1);
    const std::int32_t n = AskRecordOnFile(
        service, "Enter User Number to Edit [?=List, Q=Quit] : ");
    // A record is only ever left with "Q", and that ends the editing.
    if (n != 0) EditRecordNumber(service, n);
  });
}

void DeleteAccount(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    NewLines(service.door.display, 1);
    for (;;) {
      const std::int32_t n = AskRecordOnFile(
          service, "Enter User Number to Delete [?=List, Q=Quit] : ");
      if (n == 0) return;
      ConfirmAndDelete(service, n);
    }
  });
}

}  // namespace telvo
