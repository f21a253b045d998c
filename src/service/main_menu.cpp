/*
 * Runs the fax service's main menu: DrawMenu paints the boxed items from MenuItems, and PromptMenu
 * reads one answer and either moves the highlight bar or carries out an entry through RunEntry.
 * HighlightItem links the bar to an empty answer and is reset to item 1 on every redraw.
 * FillMenuItems fills the text that PrintItem reads, so it belongs before the first draw. Q and G
 * leave through ExitDoor and never come back.
 */
#include "service/main_menu.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/numbers.h"
#include "framework/call_activity.h"
#include "framework/exit_door.h"
#include "framework/get_input.h"
#include "framework/pauses.h"
#include "framework/show_text_file.h"
#include "lowlevel/delay.h"
#include "lowlevel/letter_case.h"
#include "screen/box.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"
#include "service/protocol_menu.h"
#include "service/send_fax.h"
#include "service/sysop_menu.h"
#include "service/upload_file.h"

namespace telvo {
namespace {

// Items are numbered 1 to 8 so they index MenuItems directly; slot 0 of the nine is not used here.
constexpr std::int16_t kFirstItem = 1;
constexpr std::int16_t kLastItem = 8;
// The key that each bar entry stands for, entry 1 first.
constexpr std::string_view kEntryKeys = "123456QG";

void PrintItem(FaxService& service, std::int16_t item, bool highlighted) {
  // Item n goes on row n+3, so item 1 lands on row 4 and item 8 on row 11, inside the box's rows 2
  // to 12.
  PrintMarkup(service.door.display, std::string_view(service.MenuItems[item]),
              {.fg = static_cast<std::int16_t>(highlighted ? 0 : 11),
               .bg = static_cast<std::int16_t>(highlighted ? 7 : 3),
               .row = static_cast<std::int16_t>(item + 3),
               .col = 27,
               .newline = true});
}

void MoveBar(FaxService& service, bool up) {
  std::int16_t& item = service.HighlightItem;
  // Only the old and new items are repainted, not the whole box.
  PrintItem(service, item, false);
  if (up) {
    // The bar wraps: up from item 1 goes to 8, and down from 8 goes to 1.
    item = item == kFirstItem ? kLastItem : static_cast<std::int16_t>(item - 1);
  } else {
    item = item == kLastItem ? kFirstItem : static_cast<std::int16_t>(item + 1);
  }
  PrintItem(service, item, true);
}

// The caller's credits as the account held them at the last read. From the
// bar the line waits for Enter; from key 6 it stays 4 seconds on its own.
void ShowCredits(FaxService& service, bool by_bar) {
  Door& door = service.door;
  NewLines(door.display, 2);
  PrintMarkup(door.display,
              SignedNumberText(service.AccountBuffer.PageCredits) +
                  " page(s) Long Distance Credits Remain",
              {.fg = 15, .col = 18, .newline = true});
  if (by_bar) {
    PauseForEnter(door);
  } else {
    DelaySeconds(door.clock(), 4);
  }
}

[[noreturn]] void Leave(FaxService& service, DoorExit how,
                        bool restore_colour) {
  Door& door = service.door;
  // Puts the colour flag back to SavedColorOn, undoing any toggles made with key 2; G always does
  // this, Q only when chosen on the bar.
  if (restore_colour) door.caller.ColorOn = service.SavedColorOn;
  std::int16_t background = 0;
  ClearScreen(door.display, background);
  ExitDoor(door, how);
}

// One menu entry, chosen by its key or by Enter on the bar. The two ways
// differ only in that returning to the board by the bar gives the caller back
// the colour setting they arrived with, and in how the credits end.
MenuNext RunEntry(FaxService& service, char key, bool by_bar) {
  Door& door = service.door;
  switch (key) {
    case '1': {
      ActivityScope upload(door.Activity, CallActivity::kUpload);
      UploadFile(service);
      return MenuNext::kDraw;
    }
    case '4': {
      ActivityScope fax(door.Activity, CallActivity::kFax);
      SendFax(service);
      return MenuNext::kDraw;
    }
    case '5':
      ProtocolMenu(service);
      return MenuNext::kDraw;
    case '6':
      ShowCredits(service, by_bar);
      return MenuNext::kDraw;
    case '2':
      // A bitwise NOT, as the flag has always been flipped: -1 and 0 swap.
      door.caller.ColorOn = static_cast<std::int16_t>(~door.caller.ColorOn);
      return MenuNext::kDraw;
    case '3': {
      std::string instructions = "INSTRUCT.TXT";
      ShowTextFile(door, instructions,
                   {.clear_first = true, .pause_at_end = true});
      return MenuNext::kDraw;
    }
    case 'Q':
      // Leave does not return, so neither case runs into the next.
      Leave(service, DoorExit::kBackToBoard, by_bar);
    case 'G':
      Leave(service, DoorExit::kLogOff, true);
    case '*':
      // Only a caller flagged as sysop reaches SysopMenu; anyone else just gets a redraw, and *
      // has no place on the bar.
      if (door.caller.IsSysop == 1) SysopMenu(service);
      return MenuNext::kDraw;
    default:
      return MenuNext::kDraw;
  }
}

MenuNext InvalidSelection(FaxService& service) {
  PrintMarkup(service.door.display, std::string_view("Invalid selection!"),
              {.fg = 12, .beep = true, .row = 19, .col = 32});
  DelaySeconds(service.door.clock(), 2);
  return MenuNext::kDraw;
}

}  // namespace

void FillMenuItems(FaxService& service) {
  std::array<std::string, 9>& items = service.MenuItems;
  items[1] = "*^1.^ Upload " + service.settings.FileTypeLabel + " File to FAX";
  items[2] = "*^2.^ Color On/Off";
  items[3] = "*^3.^ Telvo Instructions";
  items[4] = "*^4.^ Dial Number and Send FAX";
  items[5] = "*^5.^ Set/Change Xfer Protocol";
  items[6] = "*^6.^ Long Distance Credits";
  items[7] = "%`Q.` Return To BBS";
  items[8] = "{G.{ LogOff BBS";
}

void DrawMenu(FaxService& service) {
  Display& display = service.door.display;
  // Every redraw, even one after an entry chosen on the bar, puts the bar back on item 1.
  service.HighlightItem = kFirstItem;
  std::int16_t background = 0;
  ClearScreen(display, background);
  BoxIt(display, {.top = 2,
                  .left = 25,
                  .bottom = 12,
                  .right = 55,
                  .style = FrameStyle::kDouble,
                  .frame_fg = 0,
                  .frame_bg = 3,
                  .fill_fg = 15,
                  .fill_bg = 3,
                  .fill_char = 32,
                  .shadow = false,
                  .title = "Telvo Menu",
                  .title_fg = 15,
                  .title_bg = 3});
  for (std::int16_t item = kFirstItem; item <= kLastItem; ++item) {
    PrintItem(service, item, false);
  }
  // Item 1 is first drawn plain in the loop, then drawn again highlighted.
  PrintItem(service, service.HighlightItem, true);
}

MenuNext PromptMenu(FaxService& service) {
  Door& door = service.door;
  PrintMarkup(door.display, std::string_view("Your Choice? "),
              {.fg = 15, .row = 14, .col = 34});
  GetInput(door, 1, 0, 11, 0);
  // The answer is upper-cased, so q and g match the entry keys Q and G.
  service.MenuChoice = UpperCase(door.display.InputText);
  const std::string& choice = service.MenuChoice;

  // The length check keeps a longer answer from being matched by its first character alone.
  if (choice.size() == 1 &&
      (choice == "*" || kEntryKeys.find(choice[0]) != std::string_view::npos)) {
    return RunEntry(service, choice[0], false);
  }
  // Cursor keys repaint two items and ask again without a full redraw.
  if (choice == kInputUp || choice == kInputDown) {
    MoveBar(service, choice == kInputUp);
    return MenuNext::kPrompt;
  }
  if (choice.empty()) {
    // An empty answer runs the highlighted entry: HighlightItem 7 gives kEntryKeys[6], 'Q', with
    // by_bar true so the colour is restored.
    return RunEntry(service, kEntryKeys[service.HighlightItem - 1], true);
  }
  return InvalidSelection(service);
}

void MainMenu(FaxService& service) {
  for (;;) {
    DrawMenu(service);
    // The body is empty: each kPrompt answer asks again, and kDraw goes back to DrawMenu.
    while (PromptMenu(service) == MenuNext::kPrompt) {
    }
  }
}

}  // namespace telvo
