/*
 * Reads a DOOR32.SYS into CallerInfo. It requires all 11 lines, treats comm types 1 and 2 as
 * remote calls on COM1 and any other type as local, and takes the logon date and time from the
 * clock that the caller passes, because the file holds neither.
 */
#include "dropfiles/door32_sys.h"

#include <string>
#include <vector>

#include "dropfiles/drop_lines.h"
#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"

namespace telvo {
namespace {

constexpr int kDoor32Lines = 11;

// The last two digits, zero-padded: 2026 gives "26" and 3 gives "03".
std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() == 1 ? "0" + text : text;
}

}  // namespace

void GetDoor32Sys(CallerInfo& caller, const LocalTime& now) {
  caller.DropFileType = kDoor32Sys;
  const std::string path = ResolvePath(caller.DropFilePath);
  std::vector<std::string> lines =
      ReadTextLines(path, kDoor32Lines, FileEnd::kCtrlZ);
  // ReadTextLines stops at 11 lines, so only a short file can fail here.
  if (static_cast<int>(lines.size()) < kDoor32Lines) {
    throw RunTimeError(kErrInputPastEnd, path + ": " +
                                             std::to_string(lines.size()) +
                                             " lines, a DOOR32.SYS has " +
                                             std::to_string(kDoor32Lines));
  }
  const DropLines in(path, std::move(lines));

  caller.CommType = in.Int16(1);
  caller.CommHandle = in.Int32(2);
  // Only a serial or telnet connection makes a remote call; the board's own
  // keyboard (0), and any type the door does not know, is a local one.
  if (caller.CommType == kCommSerial || caller.CommType == kCommTelnet) {
    caller.ComPort = 1;
    caller.ComPortName = "COM1";
    caller.BaudRate = in.Text(3);
  } else {
    caller.ComPort = 0;
    caller.BaudRate = "LOCAL";
  }
  // The rate is kept even for a local call, whose BaudRate is "LOCAL".
  caller.PortRate = in.Text(3);
  caller.DropBbsName = in.Text(4);
  caller.UserRecordNumber = in.Int16(5);
  // Record 1 is taken as the sysop.
  caller.IsSysop = caller.UserRecordNumber == 1 ? 1 : 0;
  caller.FullName = in.Text(6);
  caller.Alias = in.Text(7);
  caller.SecurityLevel = in.Int32(8);
  caller.MinutesLeft = in.Int16(9);
  // 0 is plain ASCII; ANSI, AVATAR, RIP and the rest all understand colour.
  caller.GraphicsMode = in.Text(10);
  // Any emulation number of 1 or more turns colour on.
  caller.ColorOn = in.Int16(10) >= 1 ? -1 : 0;
  const std::int16_t node = in.Int16(11);
  // A node line of 0 or below reads as node 1.
  caller.NodeNumber = node < 1 ? 1 : node;

  caller.LocalDisplay = -1;
  caller.TimesOn = 1;
  caller.LastDateOn = TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" +
                      TwoDigits(now.year);
  caller.LogonTime = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  // At most 23 * 60 + 59 = 1439, which fits 16 bits. 09:05 gives 545.
  caller.LogonMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
}

}  // namespace telvo
