#include "service/main_program.h"

#include <string_view>
#include <utility>

#include "errors/door_end.h"
#include "errors/run_time_error.h"
#include "framework/detect_ansi.h"
#include "framework/init_door.h"
#include "framework/pauses.h"
#include "lowlevel/letter_case.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"
#include "service/account_file.h"
#include "service/main_menu.h"
#include "service/prefix_lists.h"
#include "service/welcome.h"

namespace telvo {
namespace {

// Lines 5 to 8 of the configuration file (after the GTUSER.BBS lines for that
// family). A file that stops short ends the call through the error reporter,
// naming the file, rather than running with settings nobody wrote.
ServiceSettings ReadServiceSettings(ConfigurationFile& configuration) {
  return UnderTrap(ErrorTrap::kReporter, [&] {
    ServiceSettings settings;
    settings.FileTypeLabel = configuration.ReadLine();
    settings.AreaCode1 = configuration.ReadLine();
    settings.AreaCode2 = configuration.ReadLine();
    settings.AreaCode3 = configuration.ReadLine();
    settings.FileTypeLabel = UpperCase(settings.FileTypeLabel.substr(0, 5));
    settings.AreaCode1 = UpperCase(settings.AreaCode1);
    settings.AreaCode2 = UpperCase(settings.AreaCode2);
    settings.AreaCode3 = UpperCase(settings.AreaCode3);
    return settings;
  });
}

// The menu is drawn with cursor positioning; a caller whose terminal did not
// answer the probe is told what to expect and how to get out.
void WarnWithoutAnsi(Door& door) {
  Display& display = door.display;
  std::int16_t background = 0;
  ClearScreen(display, background);
  PrintMarkup(display,
              std::string_view("Telvo uses cursor positioning and requires "
                               "ANSI.SYS compatibility!"),
              {.fg = 15, .row = 1, .col = 1, .newline = true});
  PrintMarkup(display,
              std::string_view("Screens may appear garbled without an ANSI "
                               "driver... If so, Type Q to QUIT."),
              {.fg = 15, .row = 2, .col = 1, .newline = true});
  PauseForEnter(door);
}

[[noreturn]] void RunService(FaxService& service) {
  Door& door = service.door;
  if (door.caller.HasAnsi == 0) WarnWithoutAnsi(door);
  // From here on the cursor keys end an input as words, so the menu's bar
  // can follow them; nothing turns this off again during the call.
  door.ArrowKeyMode = 1;
  service.SavedColorOn = door.caller.ColorOn;

  LookupAccount(service);
  LoadPrefixLists(service);
  ShowWelcome(door);
  ShowHighlightBarNotice(door);
  FillMenuItems(service);
  door.Activity = CallActivity::kMenu;
  MainMenu(service);
}

}  // namespace

void RunTelvo(Door& door) {
  door.caller.DoorName = kDoorName;
  door.caller.DoorVersion = kDoorVersion;
  door.KeyboardTimeout = kKeyboardTimeoutSeconds;

  InitDoor(door);
  ServiceSettings settings = ReadServiceSettings(door.configuration);
  DetectAnsi(door);

  FaxService service(door);
  service.settings = std::move(settings);
  // A failure in the service's own steps goes straight to the error reporter;
  // the framework's procedures it calls claim their failures themselves.
  UnderTrap(ErrorTrap::kReporter, [&] { RunService(service); });
  throw DoorEnd{0};  // not reached: the menu only ends by ending the call
}

}  // namespace telvo
