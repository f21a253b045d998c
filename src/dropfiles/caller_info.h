#pragma once
// The one record that describes the caller and the call: filled by the reader
// of the board's drop-file family, read everywhere, written back by the writer
// of the same family. Besides what the door uses it carries every drop-file
// item a writer must reproduce, so the board gets back its file changed only
// where the call changed something.
//
// Flags follow the board files' convention: -1/0 flags hold -1 for true, 1/0
// flags hold 1 (noted per field).

#include <array>
#include <cstdint>
#include <string>

#include "platform/character_set.h"

namespace telvo {

enum DropFileType : std::int16_t {
  kNoDropFile = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallinfoBbs = 4,
  kChainTxt = 5,
  kDorinfoDef = 6,
  kSfdoorsDat = 7,
  kUserinfoDat = 8,
  kGtuserBbs = 9,
  kDoor32Sys = 10,
  kBbsdevDrp = 11,
};

// A number the door only carries from the board's file back to it, never
// shows or uses: wide enough that every value a board writes survives.
using CarriedNumber = std::int64_t;

struct CallerInfo {
  // Caller identity.
  std::string FullName, FirstName, LastName, Alias, City, HomePhone, DataPhone;
  std::string Password, BirthDate;
  std::int32_t SecurityLevel = 0;
  std::int16_t UserRecordNumber = 0;
  std::int16_t IsSysop = 0;  // 1/0
  std::int16_t TimesOn = 0;
  std::string LastDateOn, LastScanDate, ExpirationDate, ExpertMode;
  std::string DefaultProtocol;
  CarriedNumber PageLength = 0;
  std::string UserComment, Conference, ConferencesJoined;
  std::int16_t LastConference = 0;

  // Connection.
  std::string BaudRate;  // "LOCAL" for a call at the sysop's own keyboard
  std::string PortRate, BaudLine;
  std::int16_t ComPort = 0;  // 1-4; 0 = none
  std::string ComPortName;
  std::int16_t ComIrq = 0;
  std::int16_t LocalMode = 0;       // 1/0
  std::int16_t ErrorCorrected = 0;  // nonzero = true
  std::int16_t NodeNumber = 0;
  CarriedNumber DataBits = 0;
  // DOOR32.SYS and BBSDEV.DRP hand the connection over themselves: how
  // (0 local, 1 serial, 2 telnet, 3 a plain socket or stdio) and on which
  // descriptor (-1 when the caller is on stdio).
  std::int16_t CommType = 0;
  std::int32_t CommHandle = 0;

  // Terminal and sysop console.
  std::int16_t ColorOn = 0;  // -1/0
  std::int16_t HasAnsi = 0;  // -1/0
  // What the caller's terminal reads; the door's own text is CP437 whatever
  // this says.
  CharacterSet Charset = CharacterSet::kUnknown;
  std::string GraphicsMode;
  CarriedNumber DefaultColor = 0;
  std::int16_t LocalDisplay = 0;  // -1/0
  std::int16_t PrinterOn = 0;     // -1/0
  std::int16_t PageBell = 0;      // -1/0
  std::int16_t CallerAlarm = 0;   // -1/0

  // Time accounting; minutes of the day run 0-1439.
  std::int16_t MinutesLeft = 0;
  std::int16_t TimeLeft = 0;
  std::int16_t TimeAdjust = 0;
  std::int16_t TimeUsed = 0;
  CarriedNumber TimeAllowed = 0;
  std::string LogonTime;
  std::int16_t LogonMinute = 0;
  std::int32_t LogonSeconds = 0;
  std::int16_t ElapsedTimeOn = 0;
  CarriedNumber TimeCredits = 0;
  std::string EventTime, LastCallTime, SecondsLeftText;

  // Counters.
  std::int32_t Uploads = 0, Downloads = 0;  // shown on the status line
  CarriedNumber UploadKB = 0, DownloadKB = 0;
  CarriedNumber DailyDownloadKB = 0, DailyDownloadLimitKB = 0;
  CarriedNumber FilesDownloadedToday = 0;
  CarriedNumber MaxDailyFiles = 0;
  CarriedNumber DownloadBytesAllowed = 0, DailyDownloadBytes = 0;
  CarriedNumber TotalDownloadBytes = 0, TotalUploadBytes = 0;
  CarriedNumber DoorsOpened = 0;
  CarriedNumber MessagesLeft = 0, MessagesRead = 0;

  // Board items and PCBoard state.
  std::string DropBbsName, DropSysopFirst, DropSysopLast, DropSysopName;
  std::string MainDir, GenDir;
  std::string PcbCallersPath;
  std::string PcbSysopFlag, PcbNodeChat, PcbLanguage;
  std::int16_t UsersDeleteFlag = 0;
  std::array<std::uint8_t, 128> PcbSysRecord{};
  std::array<std::uint8_t, 258> UsersSysRecord{};

  // Bookkeeping.
  std::string DropFilePath;  // upper case, as configured
  std::int16_t DropFileType = kNoDropFile;
  std::string DoorName, DoorVersion;
  std::int16_t LogOffRequested = 0;  // 1/0

  // Carry-over items: read only to be written back unchanged.
  std::string DoorSysBaudText, AnsiNgText, RecordLockingText;
  std::string DorinfoLine13;
  std::string CallinfoLine10, CallinfoLine11, CallinfoLine18, CallinfoLine24;
  std::string CallinfoLine27, CallinfoLine28, CallinfoLine32, CallinfoLine34;
  std::string CallinfoLine36, CallinfoMnpText;
  CarriedNumber CallinfoLine16 = 0;
  std::string SfdoorsLine9, SfdoorsAnsiText, SfdoorsLine17, SfdoorsLine18;
  std::string SfdoorsLine19, SfdoorsLine20, SfdoorsLine22, SfdoorsLine23;
  CarriedNumber SfdoorsLine8 = 0, SfdoorsLine16 = 0, SfdoorsLine25 = 0,
                SfdoorsLine27 = 0;
  // A remote call has a caller on the line; a local one (LocalMode 1) never
  // sends to the port nor reads from it.
  bool IsRemote() const { return LocalMode == 0; }
  // The idle port reset asks more widely: remote by LocalMode, or by a rate
  // other than "LOCAL". Start-up derives LocalMode from the rate and only the
  // reset changes it later (to remote), so the answers part only for a record
  // whose LocalMode was set by other means; the reset then makes it remote.
  bool RemoteByModeOrRate() const { return IsRemote() || BaudRate != "LOCAL"; }
};

}  // namespace telvo
