/*
 * Draws the sysop's account menu inside a double-framed box and loops on one-key answers: 1 and 2
 * go to the account edit and delete prompts, Q returns, and G leaves the door. ListAccounts reads
 * each account file record in turn into service.EditRecord and prints it as one fixed-width table
 * row. ShowAccountFields prints whatever EditRecord already holds, so the caller must load it
 * first. Names go through PrintLiteral so that markup characters in them show as typed.
 */
#include "service/sysop_menu.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/numbers.h"
#include "errors/run_time_error.h"
#include "framework/exit_door.h"
#include "framework/get_input.h"
#include "lowlevel/letter_case.h"
#include "screen/box.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"
#include "service/account_file.h"
#include "service/edit_account.h"

namespace telvo {
namespace {

// Column where each menu key and the selection prompt start, three columns inside the box's left
// frame at 21.
constexpr std::int16_t kMenuColumn = 24;
// The four items fill rows 3 to 6. The last item's line end and the two NewLines after the loop
// put the prompt on row 9, just above the frame's bottom row 10.
constexpr std::int16_t kFirstItemRow = 3;

// One menu line: the key in its own foreground colour, then the label in fg 14, both on background
// 1, which matches the box fill.
struct MenuItem {
  std::string_view key;
  std::int16_t key_fg;
  std::string_view label;
};

constexpr MenuItem kMenuItems[] = {
    {"1.", 12, " Edit a User Account"},
    {"2.", 12, " Delete a User Account"},
    {"Q.", 10, " Return To Telvo"},
    {"G.", 11, " Logoff BBS"},
};

// A number in a fixed-width column: padded on the left, or cut to its last
// digits when it is wider, so that a row never grows.
std::string RightAligned(std::int64_t value, std::size_t width) {
  // Example: width 5 and -12345 give "-12345", cut to "12345", so the sign is lost. Width 3 and
  // 1000 give "000". Width 5 and 12 give "   12".
  const std::string digits = NumberText(value);
  if (digits.size() >= width) return digits.substr(digits.size() - width);
  return std::string(width - digits.size(), ' ') + digits;
}

std::string_view ListingProtocol(std::int16_t protocol) {
  // Any value outside 0 to 7, negatives included, shows as the unknown mark, so the table column
  // keeps its six characters.
  if (protocol < 0 || protocol >= std::ssize(kListingProtocolNames)) {
    return kListingUnknownProtocol;
  }
  return kListingProtocolNames[protocol];
}

std::string_view DetailProtocol(std::int16_t protocol) {
  // Out of range gives an empty view, so the detail row shows only its label.
  if (protocol < 0 || protocol >= std::ssize(kDetailProtocolNames)) return {};
  return kDetailProtocolNames[protocol];
}

// Names come from drop files and the sysop's typing: a "@" or "^" in them is
// part of the name, not a colour change.
void PrintLiteral(Display& display, std::string_view text,
                  MarkupOptions options) {
  // options is a copy, so the caller's options keep their own literal setting.
  options.literal = true;
  PrintMarkup(display, text, options);
}

void DrawSysopMenu(Display& display) {
  std::int16_t background = 0;
  ClearScreen(display, background);
  BoxIt(display, {.top = 1,
                  .left = 21,
                  .bottom = 10,
                  .right = 54,
                  .style = FrameStyle::kDouble,
                  .frame_fg = 3,
                  .frame_bg = 1,
                  .fill_fg = 0,
                  .fill_bg = 1,
                  .fill_char = 32,
                  .shadow = false,
                  .title = "Telvo Sysop Menu",
                  .title_fg = 15,
                  .title_bg = 1});
  bool first = true;
  for (const MenuItem& item : kMenuItems) {
    // Only the first key is placed by row; each line end brings the next.
    PrintMarkup(display, item.key,
                {.fg = item.key_fg,
                 .bg = 1,
                 .row = first ? kFirstItemRow : std::int16_t{0},
                 .col = kMenuColumn});
    PrintMarkup(display, item.label, {.fg = 14, .bg = 1, .newline = true});
    first = false;
  }
  NewLines(display, 2);
  PrintMarkup(display, std::string_view("Enter Your Selection : "),
              {.fg = 15, .bg = 1, .col = kMenuColumn});
}

}  // namespace

// Every pass redraws the whole menu, so the screen left by EditAccount, DeleteAccount or an
// unknown answer is replaced before the next key is read.
void SysopMenu(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    Door& door = service.door;
    for (;;) {
      DrawSysopMenu(door.display);
      GetInput(door, 1, 0, 12, 1);
      // Upper-casing lets q and g act as Q and G. Any other text, empty included, matches no
      // branch and only loops.
      const std::string choice = UpperCase(door.display.InputText);
      if (choice == "1") {
        EditAccount(service);
      } else if (choice == "2") {
        DeleteAccount(service);
      } else if (choice == "G") {
        ExitDoor(door, DoorExit::kLogOff);
      } else if (choice == "Q") {
        return;
      }
    }
  });
}

// Records are numbered from 1 to Count. Each read overwrites service.EditRecord, so afterwards it
// holds the last account listed, or its old value when the file is empty.
void ListAccounts(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    Display& display = service.door.display;
    AccountFile file;
    const std::int32_t count = file.Count();
    std::int16_t background = 0;
    ClearScreen(display, background);
    PrintMarkup(
        display,
        std::string_view(
            "Num  Name                            Pages   Sent    Prot   L/D"),
        {.fg = 2, .newline = true});
    PrintMarkup(
        display,
        std::string_view(
            "---  ------------------------------  -----  ------  ------  ---"),
        {.fg = 2, .newline = true});
    for (std::int32_t i = 1; i <= count; ++i) {
      service.EditRecord = file.Read(i);
      const AccountRecord& record = service.EditRecord;
      PrintLiteral(display,
                   RightAligned(i, 3) + "  " + AccountName(record.Name),
                   {.fg = 15});
      PrintMarkup(display, "  " + RightAligned(record.PageCredits, 5),
                  {.fg = 15});
      PrintMarkup(display, "  " + RightAligned(record.PagesSent, 6),
                  {.fg = 15});
      PrintMarkup(display,
                  "  " + std::string(ListingProtocol(record.Protocol)) + "  ",
                  {.fg = 15});
      // The long-distance flag between two spaces fills the three-character L/D column.
      PrintLiteral(display, std::string{' ', record.LongDistance, ' '},
                   {.fg = 15, .newline = true});
    }
  });
}

// Reads no file and sets up no error trap, unlike the two functions above.
void ShowAccountFields(FaxService& service) {
  Display& display = service.door.display;
  const AccountRecord& record = service.EditRecord;
  std::int16_t background = 0;
  ClearScreen(display, background);
  PrintLiteral(display, "(A> Name......." + AccountName(record.Name),
               {.fg = 15, .newline = true});
  PrintMarkup(display, "(B> Pages......" + NumberText(record.PageCredits),
              {.fg = 15, .newline = true});
  PrintMarkup(display, "(C> Sent......." + NumberText(record.PagesSent),
              {.fg = 15, .newline = true});
  PrintMarkup(display,
              "    Protocol..." + std::string(DetailProtocol(record.Protocol)),
              {.fg = 15, .newline = true});
  PrintLiteral(display, std::string("(D> Long Dst...") + record.LongDistance,
               {.fg = 15, .newline = true});
}

}  // namespace telvo
