#include "dropfiles/dorinfo.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_lines.h"
#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "errors/drop_file_error.h"
#include "files/paths.h"

namespace telvo {
namespace {

constexpr int kDorinfoLines = 13;
// Anything shorter cannot be a DORINFOx.DEF; the board most likely failed to
// write it.
constexpr std::int64_t kDorinfoMinBytes = 12;
constexpr int kLightRed = 12;

// The digit in DORINFO1.DEF: the 8th of the path's last 12 characters. A
// letter (DORINFOA.DEF) or a node below 1 means node 1.
std::int16_t NodeOfPath(std::string_view path) {
  std::string_view tail =
      path.size() > 12 ? path.substr(path.size() - 12) : path;
  std::string_view digit =
      tail.size() > 7 ? tail.substr(7, 1) : std::string_view();
  const std::int16_t node = ToInt16(digit);
  return node < 1 ? 1 : node;
}

std::string ClockText(const LocalTime& now) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", now.hour % 100,
                now.minute % 100);
  return text;
}

}  // namespace

void GetDorinfo(CallerInfo& caller, const LocalTime& now) {
  caller.DropFileType = kDorinfoDef;
  TextReader reader(ResolvePath(caller.DropFilePath), FileEnd::kCtrlZ);
  if (reader.Size() < kDorinfoMinBytes) {
    throw DropFileTooShort{caller.DropFilePath, 0, kLightRed};
  }
  std::vector<std::string> lines;
  std::string line;
  while (static_cast<int>(lines.size()) < kDorinfoLines &&
         reader.ReadLine(line)) {
    lines.push_back(line);
  }
  const DropLines in(reader.path(), std::move(lines), /*trim=*/false);

  caller.DropBbsName = in.Text(1);
  caller.DropSysopFirst = in.Text(2);
  caller.DropSysopLast = in.Text(3);
  caller.ComPortName = in.Text(4);
  caller.BaudLine = in.Text(5);
  // "2400 BAUD,N,8,1": the rate is the first word. A line without a blank
  // gives no rate, and the call is taken as remote.
  const std::size_t blank = caller.BaudLine.find(' ');
  if (blank != std::string::npos)
    caller.BaudRate = caller.BaudLine.substr(0, blank);
  // Compared as written: "COM1 " or "com1" name no port, and port 1 is used.
  caller.ComPort = 1;
  if (caller.ComPortName == "COM0") {
    caller.BaudRate = "LOCAL";
    caller.IsSysop = 1;
  }
  for (int port = 1; port <= 4; ++port) {
    if (caller.ComPortName == "COM" + std::to_string(port)) {
      caller.ComPort = static_cast<std::int16_t>(port);
    }
  }
  caller.RecordLockingText = in.Text(6);
  caller.FirstName = in.Text(7);
  caller.LastName = in.Text(8);
  caller.City = in.Text(9);
  caller.GraphicsMode = in.Text(10);
  const std::size_t first = caller.GraphicsMode.find_first_not_of(' ');
  const bool no_colour =
      first != std::string::npos && caller.GraphicsMode.substr(first) == "0";
  caller.ColorOn = no_colour ? 0 : -1;
  caller.SecurityLevel = in.Int32(11);
  caller.MinutesLeft = in.Int16(12);
  caller.DorinfoLine13 = in.Text(13);

  caller.FullName = caller.FirstName + " " + caller.LastName;
  caller.NodeNumber = NodeOfPath(caller.DropFilePath);
  caller.LocalDisplay = -1;
  caller.LogonTime = ClockText(now);
  caller.LogonMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
  caller.TimesOn = 1;
  caller.LastDateOn = "01-01-80";
}

void PutDorinfo(const CallerInfo& c) {
  std::vector<std::string> out = {
      Trim(c.DropBbsName),
      c.DropSysopFirst,
      c.DropSysopLast,
      !c.IsRemote() ? "COM0" : c.ComPortName,
      c.BaudLine,
      c.RecordLockingText,
      c.FirstName,
      c.LastName,
      c.City,
      c.GraphicsMode,
      SignedNumberText(c.SecurityLevel),
      SignedNumberText(c.TimeLeft),
  };
  if (!c.DorinfoLine13.empty()) out.push_back(c.DorinfoLine13);
  WriteTextFile(ResolvePath(c.DropFilePath), out);
}

}  // namespace telvo
