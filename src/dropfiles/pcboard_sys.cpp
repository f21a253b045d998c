/*
 * Reads and writes PCBOARD.SYS, one 128-byte record with fields at fixed offsets. ReadPcboardSys
 * copies the record into caller.PcbSysRecord and decodes fields from that copy. GetPcboardSys then
 * needs the UserRecordNumber just decoded to follow PCBOARD.DAT to the caller log path and the
 * user record. WritePcboardSys either patches only the door-changeable fields of the kept copy or,
 * on log-off, writes blanks after the switches, and PutPcboardSys then appends the log-off entry.
 * The DropFileType set before reading decides which fields are taken and how a short file is
 * reported.
 */
#include "dropfiles/pcboard_sys.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/caller_log.h"
#include "dropfiles/numbers.h"
#include "dropfiles/pcboard_user_file.h"
#include "dropfiles/text_file.h"
#include "errors/door_end.h"
#include "errors/drop_file_error.h"
#include "files/paths.h"
#include "lowlevel/letter_case.h"

namespace telvo {
namespace {

// The PCBOARD.SYS record. Switches are two characters, "-1" for on.
constexpr std::size_t kDisplay = 0;
// The offsets are zero-based byte positions within the record.
constexpr std::size_t kPrinter = 2;
constexpr std::size_t kPageBell = 4;
constexpr std::size_t kCallerAlarm = 6;
constexpr std::size_t kSysopFlag = 8;       // 1 char
constexpr std::size_t kErrorCorrected = 9;  // switch
constexpr std::size_t kGraphics = 11;       // 1 char
constexpr std::size_t kNodeChat = 12;       // 1 char
constexpr std::size_t kConnectRate = 18;    // 5 chars
constexpr std::size_t kUserRecord = 23;     // int16
constexpr std::size_t kFirstName = 25;      // 15 chars
constexpr std::size_t kLogonMinute = 52;    // int16
constexpr std::size_t kMinutesUsed = 54;    // int16
constexpr std::size_t kLogonTime = 56;      // 5 chars
constexpr std::size_t kAllowanceKB = 63;    // int16
constexpr std::size_t kLanguage = 80;       // 4 chars
constexpr std::size_t kFullName = 84;       // 25 chars
constexpr std::size_t kMinutesLeft = 109;   // int16
constexpr std::size_t kNode = 111;          // byte
constexpr std::size_t kPort = 125;          // 1 char, a digit
constexpr std::size_t kSwitchWidth = 2;

// These are the seconds a DropFileTooShort carries: 2 when PCBOARD.SYS is the drop file itself, 4
// when it is read for the USERS.SYS family.
constexpr int kPcboardSysPause = 2;
constexpr int kUsersSysPause = 4;

using PcbRecord = std::array<std::uint8_t, kPcboardSysRecordSize>;

std::int16_t Switch(RecordView record, std::size_t offset) {
  // Only the exact text "-1" is on, so " 0", "1 " and any garbage all read as 0.
  return GetText(record, offset, kSwitchWidth) == "-1" ? -1 : 0;
}

// A flag as the board writes it: the sign's place, then the digit.
void PutSwitch(RecordBytes record, std::size_t offset, std::int16_t flag) {
  // -1 is written as "-1" and 0 as " 0", filling the two-character field.
  PutText(record, offset, kSwitchWidth, SignedNumberText(flag));
}

// An empty text gives an empty view rather than an out-of-range substring.
std::string_view FirstCharacter(const std::string& text) {
  return std::string_view(text).substr(0, 1);
}

void PutSwitchesAndSysopFlag(RecordBytes record, const CallerInfo& caller) {
  PutSwitch(record, kDisplay, caller.LocalDisplay);
  PutSwitch(record, kPrinter, caller.PrinterOn);
  PutSwitch(record, kPageBell, caller.PageBell);
  PutSwitch(record, kCallerAlarm, caller.CallerAlarm);
  PutText(record, kSysopFlag, 1, FirstCharacter(caller.PcbSysopFlag));
}

}  // namespace

std::string PcboardSysBesideUsersSys(std::string_view users_sys_path) {
  // USERS.SYS is nine characters long, and the last nine characters are cut whatever they say.
  // C:\PCB\USERS.SYS gives C:\PCB\PCBOARD.SYS, and a shorter path gives just PCBOARD.SYS.
  const std::size_t name = std::string_view("USERS.SYS").size();
  std::string_view directory = users_sys_path.substr(
      0, users_sys_path.size() - std::min(name, users_sys_path.size()));
  return std::string(directory) + "PCBOARD.SYS";
}

void ReadPcboardSys(CallerInfo& caller, const std::string& path) {
  const bool whole = caller.DropFileType == kPcboardSys;
  const RecordReader file(ResolvePath(path));
  // The size is checked before anything is read, so a short file is reported and left untouched.
  if (file.Size() < static_cast<std::int64_t>(kPcboardSysRecordSize)) {
    throw whole ? DropFileTooShort{path, kPcboardSysPause}
                : DropFileTooShort{"PCBOARD.SYS", kUsersSysPause};
  }
  // Only the first record is taken; any bytes past 128 are ignored here.
  const std::vector<std::uint8_t> bytes = file.Read(1, kPcboardSysRecordSize);
  std::copy(bytes.begin(), bytes.end(), caller.PcbSysRecord.begin());
  const RecordView record(caller.PcbSysRecord);

  // The rate is trimmed and upper-cased, so "Local" becomes LOCAL and " 2400" becomes 2400. This
  // check comes first, so a blank-rate record sets no other field.
  caller.BaudRate = UpperCase(Trim(GetText(record, kConnectRate, 5)));
  // A blank rate marks a record written after a log-off from a door: there
  // is nobody left to serve.
  if (caller.BaudRate.empty()) throw DoorEnd{0};

  caller.LocalDisplay = Switch(record, kDisplay);
  caller.PrinterOn = Switch(record, kPrinter);
  caller.PageBell = Switch(record, kPageBell);
  caller.CallerAlarm = Switch(record, kCallerAlarm);
  caller.PcbSysopFlag = Trim(GetText(record, kSysopFlag, 1));
  // This field is stored as 1 or 0, unlike the -1/0 switches.
  caller.ErrorCorrected = Switch(record, kErrorCorrected) == -1 ? 1 : 0;
  // Only an exact 'Y' means graphics. "y" or "7" give N and colour off.
  const bool graphics = GetText(record, kGraphics, 1) == "Y";
  caller.GraphicsMode.assign(1, graphics ? 'Y' : 'N');
  caller.ColorOn = graphics ? -1 : 0;
  caller.PcbNodeChat = GetText(record, kNodeChat, 1);
  caller.UserRecordNumber = GetInt16(record, kUserRecord);
  // User record 1 marks the sysop.
  caller.IsSysop = caller.UserRecordNumber == 1 ? 1 : 0;
  caller.FirstName = Trim(GetText(record, kFirstName, 15));
  caller.LogonMinute = GetInt16(record, kLogonMinute);
  // Minutes used, language and full name are read only when PCBOARD.SYS is the drop file itself.
  if (whole) caller.TimeUsed = GetInt16(record, kMinutesUsed);
  caller.LogonTime = GetText(record, kLogonTime, 5);
  caller.DownloadBytesAllowed =
      static_cast<CarriedNumber>(GetInt16(record, kAllowanceKB)) * 1024;
  if (whole) {
    caller.PcbLanguage = GetText(record, kLanguage, 4);
    caller.FullName = Trim(GetText(record, kFullName, 25));
  }
  caller.MinutesLeft = GetInt16(record, kMinutesLeft);
  caller.NodeNumber = GetByte(record, kNode);
  // A digit gives its value, and a blank gives 0 because no number starts there.
  caller.ComPort = ToInt16(GetText(record, kPort, 1));
}

void WritePcboardSys(const CallerInfo& caller, const std::string& path) {
  // Both branches fill every byte before the write.
  PcbRecord record;
  if (caller.LogOffRequested == 1) {
    // Everything after the switches blank, the connect rate among it: the
    // board reads that as a caller who has left.
    record.fill(' ');
    PutSwitchesAndSysopFlag(record, caller);
  } else {
    // Starting from the kept copy means untouched fields go back byte for byte.
    record = caller.PcbSysRecord;
    PutSwitchesAndSysopFlag(record, caller);
    PutText(record, kGraphics, 1, FirstCharacter(caller.GraphicsMode));
    PutText(record, kNodeChat, 1, FirstCharacter(caller.PcbNodeChat));
    PutInt16(record, kMinutesUsed, caller.TimeUsed);
    // Whole kilobytes, cut to the 16 bits the field holds.
    PutInt16(record, kAllowanceKB,
             static_cast<std::int16_t>(caller.DownloadBytesAllowed / 1024));
    if (caller.DropFileType == kPcboardSys) {
      PutText(record, kLanguage, 4, Trim(caller.PcbLanguage));
    }
    // TimeLeft is written, not the MinutesLeft that was read, so the caller's remaining time comes
    // from the door.
    PutInt16(record, kMinutesLeft, caller.TimeLeft);
  }
  // Only record 1 is written, so bytes past 128 in a longer file are left alone.
  RecordWriter(ResolvePath(path)).Write(1, record);
}

void GetPcboardSys(CallerInfo& caller, const EnvironmentLookup& getenv) {
  caller.DropFileType = kPcboardSys;
  // The record must come first because the user record number and the PCBDAT fallback path depend
  // on it.
  ReadPcboardSys(caller, caller.DropFilePath);
  const PcboardDat dat =
      ReadPcboardDat(PcboardDatPath(caller.DropFilePath, getenv));
  caller.PcbCallersPath = dat.CallersPath;
  const PcboardUser user =
      ReadPcboardUser(dat.UsersPath, caller.UserRecordNumber);
  caller.LastDateOn = user.LastDateOn;
  caller.SecurityLevel = user.SecurityLevel;
  caller.TimesOn = user.TimesOn;
  caller.Uploads = user.Uploads;
  caller.Downloads = user.Downloads;
}

void PutPcboardSys(const CallerInfo& caller, const LocalTime& now) {
  WritePcboardSys(caller, caller.DropFilePath);
  // The log is appended only after the record is written, and for every log-off, local calls
  // included.
  if (caller.LogOffRequested == 1) AppendLogOff(caller, now);
}

}  // namespace telvo
