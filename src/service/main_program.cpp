#include "service/main_program.h"

#include <cctype>

#include "framework/detect_ansi.h"
#include "framework/exit_door.h"
#include "framework/init_door.h"
#include "lowlevel/run_time_error.h"

namespace telvo {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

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
    settings.FileTypeLabel = Upper(settings.FileTypeLabel.substr(0, 5));
    settings.AreaCode1 = Upper(settings.AreaCode1);
    settings.AreaCode2 = Upper(settings.AreaCode2);
    settings.AreaCode3 = Upper(settings.AreaCode3);
    return settings;
  });
}

}  // namespace

void RunTelvo(Door& door) {
  door.caller.DoorName = kDoorName;
  door.caller.DoorVersion = kDoorVersion;
  door.KeyboardTimeout = kKeyboardTimeoutSeconds;

  InitDoor(door);
  ServiceSettings settings = ReadServiceSettings(door.configuration);
  DetectAnsi(door);

  // The menu arrives with the next part of the door; until then a call shows
  // its start-up and goes back to the board.
  (void)settings;
  ExitDoor(door, "Y");
}

}  // namespace telvo
