#include "dropfiles/door_sys.h"

#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_lines.h"
#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "files/paths.h"
#include "lowlevel/text_slices.h"

namespace telvo {
namespace {

constexpr int kDoorSysLines = 52;
constexpr int kUserinfoLines = 18;
// Anything shorter cannot be a DOOR.SYS; the board most likely failed to
// write it.
constexpr std::int64_t kDoorSysMinBytes = 12;
constexpr int kTooShortPauseSeconds = 3;

// "hh:mm" as minutes of the day: the first two characters are the hours and
// the last two the minutes, whatever stands between them.
std::int16_t MinuteOfDay(std::string_view time) {
  // "14:05" gives 14 * 60 + 5 = 845.
  return static_cast<std::int16_t>(ToInt16(FirstChars(time, 2)) * 60 +
                                   ToInt16(LastChars(time, 2)));
}

// Boards write mm/dd/yy or mm/dd/yyyy; the door keeps mm-dd-yy.
std::string DashedDate(std::string_view date) {
  // "01/15/1993" and "01/15/93" both become "01-15-93".
  std::string result(FirstChars(date, 2));
  result += '-';
  result += CharsAt(date, 3, 2);
  result += '-';
  result += LastChars(date, 2);
  return result;
}

// CallerInfo keeps flags as -1 for yes and 0 for no.
std::int16_t Flag(bool yes) { return yes ? -1 : 0; }

const char* YesNo(bool yes) { return yes ? "Y" : "N"; }

}  // namespace

void GetDoorSys(CallerInfo& caller) {
  caller.DropFileType = kDoorSys;
  TextReader reader(ResolvePath(caller.DropFilePath), FileEnd::kCtrlZ);
  // The size is checked in bytes before any line is read.
  if (reader.Size() < kDoorSysMinBytes) {
    // This error carries the path as the record names it. The errors below carry the resolved
    // path.
    throw DropFileTooShort{caller.DropFilePath, kTooShortPauseSeconds};
  }
  std::vector<std::string> lines;
  std::string line;
  // Reading stops at 52 lines, so any later lines are ignored and are not written back.
  while (static_cast<int>(lines.size()) < kDoorSysLines &&
         reader.ReadLine(line)) {
    lines.push_back(line);
  }
  if (static_cast<int>(lines.size()) < kDoorSysLines) {
    throw RunTimeError(kErrInputPastEnd, reader.path() + ": " +
                                             std::to_string(lines.size()) +
                                             " lines, a DOOR.SYS has " +
                                             std::to_string(kDoorSysLines));
  }
  const DropLines in(reader.path(), std::move(lines));

  caller.DoorSysBaudText = in.Text(2);
  caller.BaudRate = in.Text(2);
  // Only a real port name makes a remote call; anything else, COM0: and a
  // name without its colon included, is a call at the sysop's keyboard.
  caller.ComPortName = in.Text(1);
  caller.ComPort = 0;
  // Only an exact "COM1:" to "COM4:" sets a port. For example, "COM2:" gives 2, while "COM2" and
  // "COM0:" leave 0.
  for (int port = 1; port <= 4; ++port) {
    if (caller.ComPortName == "COM" + std::to_string(port) + ":") {
      caller.ComPort = static_cast<std::int16_t>(port);
    }
  }
  if (caller.ComPort == 0) caller.BaudRate = "LOCAL";

  // Carried numbers are only passed back, so their size is not limited to a 16- or 32-bit field.
  caller.DataBits = in.Carried(3);
  caller.NodeNumber = in.Int16(4);
  caller.PortRate = in.Text(5);
  caller.LocalDisplay = Flag(in.Yes(6));
  caller.PrinterOn = Flag(in.Yes(7));
  caller.PageBell = Flag(in.Yes(8));
  caller.CallerAlarm = Flag(in.Yes(9));
  caller.FullName = in.Text(10);
  caller.City = in.Text(11);
  caller.HomePhone = in.Text(12);
  caller.DataPhone = in.Text(13);
  caller.Password = in.Text(14);
  caller.SecurityLevel = in.Int32(15);
  caller.TimesOn = in.Int16(16);
  caller.LastDateOn = DashedDate(in.Text(17));
  caller.SecondsLeftText = in.Text(18);
  caller.MinutesLeft = in.Int16(19);
  caller.GraphicsMode = in.Text(20);
  // Colour is on only for exactly "GR".
  caller.ColorOn = Flag(caller.GraphicsMode == "GR");
  caller.PageLength = in.Carried(21);
  caller.ExpertMode = in.Text(22);
  caller.ConferencesJoined = in.Text(23);
  caller.Conference = in.Text(24);
  caller.ExpirationDate = in.Text(25);
  caller.UserRecordNumber = in.Int16(26);
  caller.IsSysop = caller.UserRecordNumber == 1 ? 1 : 0;
  caller.DefaultProtocol = in.Text(27);
  caller.Uploads = in.Int32(28);
  caller.Downloads = in.Int32(29);
  caller.DailyDownloadKB = in.Carried(30);
  caller.DailyDownloadLimitKB = in.Carried(31);
  caller.BirthDate = in.Text(32);
  caller.MainDir = in.Text(33);
  caller.GenDir = in.Text(34);
  caller.DropSysopName = in.Text(35);
  caller.Alias = in.Text(36);
  caller.EventTime = in.Text(37);
  // This flag is stored as 1 rather than -1, and PutDoorSys writes "Y" only for 1.
  caller.ErrorCorrected = in.Yes(38) ? 1 : 0;
  caller.AnsiNgText = in.Text(39);
  caller.RecordLockingText = in.Text(40);
  caller.DefaultColor = in.Carried(41);
  caller.TimeCredits = in.Carried(42);
  caller.LastScanDate = in.Text(43);
  caller.LogonTime = in.Text(44);
  caller.LogonMinute = MinuteOfDay(caller.LogonTime);
  caller.LastCallTime = in.Text(45);
  caller.MaxDailyFiles = in.Carried(46);
  caller.FilesDownloadedToday = in.Carried(47);
  caller.UploadKB = in.Carried(48);
  caller.DownloadKB = in.Carried(49);
  caller.UserComment = in.Text(50);
  caller.DoorsOpened = in.Carried(51);
  caller.MessagesLeft = in.Carried(52);
}

void PutDoorSys(const CallerInfo& c) {
  // Entries stand in line order, 1 to 52, so moving or dropping one shifts every later line of the
  // file.
  std::vector<std::string> out = {
      c.ComPortName,
      c.DoorSysBaudText,
      NumberText(c.DataBits),
      NumberText(c.NodeNumber),
      c.PortRate,
      YesNo(c.LocalDisplay != 0),
      YesNo(c.PrinterOn != 0),
      YesNo(c.PageBell != 0),
      YesNo(c.CallerAlarm != 0),
      c.FullName,
      c.City,
      c.HomePhone,
      c.DataPhone,
      c.Password,
      NumberText(c.SecurityLevel),
      NumberText(c.TimesOn),
      c.LastDateOn,
      c.SecondsLeftText,
      NumberText(c.TimeLeft),
      c.GraphicsMode,
      NumberText(c.PageLength),
      c.ExpertMode,
      c.ConferencesJoined,
      c.Conference,
      c.ExpirationDate,
      NumberText(c.UserRecordNumber),
      c.DefaultProtocol,
      NumberText(c.Uploads),
      NumberText(c.Downloads),
      NumberText(c.DailyDownloadKB),
      NumberText(c.DailyDownloadLimitKB),
      c.BirthDate,
      c.MainDir,
      c.GenDir,
      c.DropSysopName,
      c.Alias,
      c.EventTime,
      YesNo(c.ErrorCorrected == 1),
      c.AnsiNgText,
      c.RecordLockingText,
      NumberText(c.DefaultColor),
      NumberText(c.TimeCredits),
      c.LastScanDate,
      c.LogonTime,
      c.LastCallTime,
      NumberText(c.MaxDailyFiles),
      NumberText(c.FilesDownloadedToday),
      NumberText(c.UploadKB),
      NumberText(c.DownloadKB),
      c.UserComment,
      NumberText(c.DoorsOpened),
      NumberText(c.MessagesLeft),
  };
  WriteTextFile(ResolvePath(c.DropFilePath), out);
}

void GetUserinfo(CallerInfo& caller) {
  caller.DropFileType = kUserinfoDat;
  const std::string path = ResolvePath(caller.DropFilePath);
  // Reads at most 18 lines and sets no minimum, so any line the file lacks reads as empty.
  const DropLines in(path,
                     ReadTextLines(path, kUserinfoLines, FileEnd::kCtrlZ));

  caller.FullName = in.Text(1);
  caller.BaudRate = in.Text(2);
  caller.AnsiNgText = in.Text(4);
  caller.ErrorCorrected = in.Yes(5) ? 1 : 0;
  // Only the first five characters count, so "14:05:33" becomes "14:05" and then gives minute 845.
  caller.LogonTime = Trim(FirstChars(in.Text(6), 5));
  caller.LogonMinute = MinuteOfDay(caller.LogonTime);
  caller.MinutesLeft = in.Int16(8);
  caller.Alias = in.Text(15);
}

}  // namespace telvo
