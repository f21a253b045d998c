#include "dropfiles/callinfo.h"

#include <string_view>
#include <vector>

#include "dropfiles/drop_lines.h"
#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "errors/drop_file_error.h"
#include "files/paths.h"
#include "lowlevel/letter_case.h"
#include "lowlevel/text_slices.h"

namespace telvo {
namespace {

constexpr int kCallinfoLines = 36;
// Anything shorter cannot be a CALLINFO.BBS; the board most likely failed to
// write it.
constexpr std::int64_t kCallinfoMinBytes = 12;
constexpr int kTooShortPauseSeconds = 3;
constexpr int kLightRed = 12;

struct RateCode {
  const char* code;
  const char* rate;
};
constexpr RateCode kRateCodes[] = {
    {"0", "2400"}, {"1", "300"},   {"2", "1200"},
    {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"},
};

// The rate text of a line-2 code, or empty for anything that is not exactly
// one of the six codes.
std::string RateOfCode(const std::string& code) {
  for (const RateCode& entry : kRateCodes) {
    if (code == entry.code) return entry.rate;
  }
  return "";
}

// The line-2 code of a rate text, or empty when the rate has none.
std::string CodeOfRate(const std::string& rate) {
  for (const RateCode& entry : kRateCodes) {
    if (rate == entry.rate) return entry.code;
  }
  return "";
}

}  // namespace

void GetCallinfo(CallerInfo& caller) {
  caller.DropFileType = kCallinfoBbs;
  TextReader reader(ResolvePath(caller.DropFilePath), FileEnd::kCtrlZ);
  if (reader.Size() < kCallinfoMinBytes) {
    throw DropFileTooShort{caller.DropFilePath, kTooShortPauseSeconds,
                           kLightRed};
  }
  std::vector<std::string> lines;
  std::string line;
  while (static_cast<int>(lines.size()) < kCallinfoLines &&
         reader.ReadLine(line)) {
    lines.push_back(line);
  }
  const DropLines in(reader.path(), std::move(lines), /*trim=*/false);

  caller.FullName = in.Text(1);
  const std::string rate = RateOfCode(in.Text(2));
  caller.BaudRate = rate.empty() ? in.Text(2) : rate;
  caller.City = in.Text(3);
  caller.SecurityLevel = in.Int32(4);
  caller.MinutesLeft = in.Int16(5);
  caller.GraphicsMode = in.Text(6);
  caller.ColorOn = Trim(caller.GraphicsMode) == "COLOR" ? -1 : 0;
  caller.Password = in.Text(7);
  caller.UserRecordNumber = in.Int16(8);
  caller.IsSysop = caller.UserRecordNumber == 1 ? 1 : 0;
  caller.TimeUsed = in.Int16(9);
  caller.CallinfoLine10 = in.Text(10);
  caller.CallinfoLine11 = in.Text(11);
  // "14:05" or "14:05:33": hours from the first two characters, minutes from
  // the last two of the first five.
  caller.LogonTime = Trim(FirstChars(caller.CallinfoLine11, 5));
  caller.LogonMinute =
      static_cast<std::int16_t>(ToInt16(FirstChars(caller.LogonTime, 2)) * 60 +
                                ToInt16(LastChars(caller.LogonTime, 2)));
  caller.ConferencesJoined = in.Text(12);
  caller.FilesDownloadedToday = in.Carried(13);
  caller.DailyDownloadLimitKB = in.Carried(14);
  caller.DailyDownloadKB = in.Carried(15);
  caller.CallinfoLine16 = in.Carried(16);
  caller.HomePhone = in.Text(17);
  caller.CallinfoLine18 = in.Text(18);
  caller.LastDateOn = std::string(FirstChars(caller.CallinfoLine18, 8));
  for (char& c : caller.LastDateOn) {
    if (c == '/') c = '-';
  }
  caller.ExpertMode = in.Text(19);
  caller.DefaultProtocol = in.Text(20);
  caller.LastScanDate = in.Text(21);
  caller.TimesOn = in.Int16(22);
  caller.PageLength = in.Carried(23);
  caller.CallinfoLine24 = in.Text(24);
  caller.Uploads = in.Int32(25);
  caller.Downloads = in.Int32(26);
  caller.CallinfoLine27 = in.Text(27);
  caller.CallinfoLine28 = in.Text(28);
  if (UpperCase(Trim(caller.CallinfoLine28)) == "LOCAL")
    caller.BaudRate = "LOCAL";
  // Compared as written: only an upper-case port name makes a remote call.
  caller.ComPortName = in.Text(29);
  caller.ComPort = 0;
  for (int port = 1; port <= 4; ++port) {
    const std::string name = "COM" + std::to_string(port);
    if (caller.ComPortName == name || caller.ComPortName == name + ":") {
      caller.ComPort = static_cast<std::int16_t>(port);
    }
  }
  if (caller.ComPort == 0) caller.BaudRate = "LOCAL";
  caller.BirthDate = in.Text(30);
  caller.PortRate = in.Text(31);
  caller.CallinfoLine32 = in.Text(32);
  caller.CallinfoMnpText = in.Text(33);
  if (caller.CallinfoMnpText.find("MNP") != std::string::npos) {
    caller.ErrorCorrected = -1;
  }
  caller.CallinfoLine34 = in.Text(34);
  caller.NodeNumber = in.Text(35).empty() ? 1 : in.Int16(35);
  if (caller.NodeNumber < 1) caller.NodeNumber = 1;
  caller.CallinfoLine36 = in.Text(36);
  caller.LocalDisplay = -1;
}

void PutCallinfo(const CallerInfo& c) {
  // A rate without a code goes back as the board wrote it: the reader leaves
  // line 2 itself in BaudRate unless it turns it into one of the six rates.
  const std::string code = CodeOfRate(c.BaudRate);
  std::vector<std::string> out = {
      c.FullName,
      code.empty() ? c.BaudRate : code,
      c.City,
      NumberText(c.SecurityLevel),
      NumberText(c.TimeLeft),
      c.GraphicsMode,
      c.Password,
      NumberText(c.UserRecordNumber),
      NumberText(c.TimeUsed),
      c.CallinfoLine10,
      c.CallinfoLine11,
      c.ConferencesJoined,
      NumberText(c.FilesDownloadedToday),
      NumberText(c.DailyDownloadLimitKB),
      NumberText(c.DailyDownloadKB),
      NumberText(c.CallinfoLine16),
      c.HomePhone,
      c.CallinfoLine18,
      c.ExpertMode,
      c.DefaultProtocol,
      c.LastScanDate,
      NumberText(c.TimesOn),
      NumberText(c.PageLength),
      c.CallinfoLine24,
      NumberText(c.Uploads),
      NumberText(c.Downloads),
      c.CallinfoLine27,
      c.CallinfoLine28,
      c.ComPortName,
      c.BirthDate,
      c.PortRate,
      c.CallinfoLine32,
      c.CallinfoMnpText,
      c.CallinfoLine34,
      NumberText(c.NodeNumber),
      c.CallinfoLine36,
  };
  WriteTextFile(ResolvePath(c.DropFilePath), out);
}

}  // namespace telvo
