#include "service/protocol_menu.h"

#include <cstdint>
#include <string>

#include "dropfiles/numbers.h"
#include "errors/run_time_error.h"
#include "framework/get_input.h"
#include "screen/box.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"
#include "service/account_file.h"

namespace telvo {
namespace {

constexpr std::int16_t kFirstProtocol = 1;
constexpr std::int16_t kLastProtocol = 7;

void DrawProtocolMenu(FaxService& service) {
  Display& display = service.door.display;
  std::int16_t background = 0;
  ClearScreen(display, background);
  BoxIt(display, {.top = 1,
                  .left = 23,
                  .bottom = 13,
                  .right = 54,
                  .style = FrameStyle::kDouble,
                  .frame_fg = 3,
                  .frame_bg = 1,
                  .fill_fg = 0,
                  .fill_bg = 1,
                  .fill_char = 32,
                  .shadow = false,
                  .title = "Telvo Protocol Menu",
                  .title_fg = 7,
                  .title_bg = 1});
  for (std::int16_t n = kFirstProtocol; n <= kLastProtocol; ++n) {
    if (n == service.AccountBuffer.Protocol) {
      PrintMarkup(display, std::string_view("->"),
                  {.fg = 15,
                   .bg = 1,
                   .row = static_cast<std::int16_t>(n + 2),
                   .col = 25});
    }
    // Only the first label is placed by row; each line end brings the next.
    PrintMarkup(display, std::to_string(n) + ".",
                {.fg = 12,
                 .bg = 1,
                 .row = static_cast<std::int16_t>(n == kFirstProtocol ? 3 : 0),
                 .col = 28});
    PrintMarkup(display, kProtocolMenuLines[n],
                {.fg = 14, .bg = 1, .newline = true});
  }
  PrintMarkup(display, std::string_view("8."), {.fg = 12, .bg = 1, .col = 28});
  PrintMarkup(display, std::string_view("  Return to Main Menu"),
              {.fg = 10, .bg = 1, .newline = true});
  NewLines(display, 1);
  PrintMarkup(display, std::string_view("Make Your Selection : "),
              {.fg = 15, .bg = 1, .col = 28});
}

}  // namespace

void ProtocolMenu(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    DrawProtocolMenu(service);
    GetInput(service.door, 1, 0, 12, 1);
    // One key at most: a digit, a letter or an arrow word, never an overflow.
    const std::int16_t choice = ToInt16(service.door.display.InputText);
    if (choice < kFirstProtocol || choice > kLastProtocol) return;
    // Only the protocol is the caller's to set here: whatever another node
    // wrote to the record since it was read stays.
    UpdateOwnAccount(
        service, [&](AccountRecord& account) { account.Protocol = choice; });
  });
}

}  // namespace telvo
