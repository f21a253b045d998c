#pragma once
// The fax service's main program: the door's identity, start-up, the caller's
// account and the main menu, until the caller leaves.

#include <array>
#include <cstdint>
#include <string>

#include "files/file_identity.h"
#include "framework/door.h"
#include "service/account_record.h"
#include "service/prefix_lists.h"

namespace telvo {

inline constexpr const char* kDoorName = "Telvo";
inline constexpr const char* kDoorVersion = " ver 1.7";
inline constexpr std::int16_t kKeyboardTimeoutSeconds = 240;

// The fax service's own settings, from the lines after the framework's.
struct ServiceSettings {
  std::string FileTypeLabel;
  std::string AreaCode1, AreaCode2, AreaCode3;
};

// What the fax service keeps for the whole call, beside the Door itself.
struct FaxService {
  explicit FaxService(Door& door) : door(door) {}

  Door& door;
  ServiceSettings settings;
  // ColorOn as the caller arrived: leaving by the bar or by logging off puts
  // it back, so the goodbye looks the way the caller's board set it up.
  std::int16_t SavedColorOn = 0;
  // The menu lines in markup, index 1 to 8 (index 0 is unused).
  std::array<std::string, 9> MenuItems;
  // Where the highlight bar is, 1 to 8.
  std::int16_t HighlightItem = 1;
  // The caller's last menu input, upper-cased.
  std::string MenuChoice;

  // The caller's own account and its number in FAXUSER.DAT; 0 until the
  // lookup has found or made it, so no write-back can land anywhere before.
  AccountRecord AccountBuffer;
  std::int16_t AccountRecNo = 0;
  // The file AccountRecNo was last found in: while FAXUSER.DAT is still that
  // file, the number holds whatever the record's name has become meanwhile.
  FileIdentity AccountRecNoFile;
  // The sysop's working record while accounts are viewed, edited or deleted,
  // apart from AccountBuffer so that maintenance never touches the caller's.
  AccountRecord EditRecord;
  // The name of the file the caller last uploaded, upper case; empty until
  // the first upload of the call. Fax dispatch sends it and then deletes it.
  std::string UploadFileName;
  // Toll-free exchange prefixes. Until a file replaces it, each list is the
  // single entry 0 (upper bound 1).
  PrefixList LocalPrefixes = PrefixList(2, 0);
  PrefixList Zone1Prefixes = PrefixList(2, 0);
  PrefixList Zone2Prefixes = PrefixList(2, 0);
  PrefixList Zone3Prefixes = PrefixList(2, 0);
};

// Runs the whole call; never returns (every ending goes through ExitDoor).
[[noreturn]] void RunTelvo(Door& door);

}  // namespace telvo
