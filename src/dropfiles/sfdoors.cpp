/*
 * Moves a caller's items between SFDOORS.DAT, a 32-line drop file, and a CallerInfo record.
 * GetSfdoors first sets the items the file lacks from the start-up clock. It then reads up to 32
 * lines through DropLines, converting numeric lines to their field's width. Lines the door does
 * not use are kept as text or as carried numbers so they can go back unchanged. PutSfdoors
 * rebuilds the same 32 lines in the same order and replaces the file through WriteTextFile.
 */
#include "dropfiles/sfdoors.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_lines.h"
#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "files/paths.h"
#include "lowlevel/letter_case.h"

namespace telvo {
namespace {

// Lines past the 32nd are never read, so a longer file is accepted and its extra lines are dropped
// on the write.
constexpr std::size_t kSfdoorsLines = 32;

// The whole text must match, in any case: "true" counts, "TRUE!" does not.
bool IsTrue(std::string_view text) { return EqualsIgnoringCase(text, "TRUE"); }

// Whether the number the text starts with is zero (no number at all counts as
// zero). Judged on the digits, so a rate of any length is never an overflow.
bool NumberIsZero(std::string_view text) {
  // One run of leading spaces and a single sign are skipped, so " -0.00" counts as zero; "0.5"
  // does not, since the scan reaches the 5.
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  // A non-digit ends the scan with no nonzero digit seen, so "LOCAL" and "" count as zero; so does
  // "0.0.5", since a second point stops the scan.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '.' && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      break;
    } else if (c != '0') {
      return false;
    }
  }
  return true;
}

// value % 100 turns the year 1993 into "93"; the buffer holds two digits and the terminator.
std::string TwoDigits(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

}  // namespace

void GetSfdoors(CallerInfo& caller, const LocalTime& now) {
  caller.DropFileType = kSfdoorsDat;
  caller.LocalDisplay = -1;
  caller.LastDateOn = TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" +
                      TwoDigits(now.year);
  caller.LogonTime = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  // Minutes since midnight, e.g. 14:32 gives 872.
  caller.LogonMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
  caller.TimesOn = 1;

  // The resolved path is read here and written again by PutSfdoors.
  const std::string path = ResolvePath(caller.DropFilePath);
  const DropLines in(path, ReadTextLines(path, kSfdoorsLines, FileEnd::kCtrlZ));

  caller.UserRecordNumber = in.Int16(1);
  caller.FullName = in.Text(2);
  caller.Password = in.Text(3);
  caller.FirstName = in.Text(4);
  // "0", "0.0", "LOCAL" and an empty line become LOCAL; any other rate is kept as its text,
  // however many digits it has.
  caller.BaudRate = NumberIsZero(in.Text(5)) ? "LOCAL" : in.Text(5);
  caller.ComPort = in.Int16(6);
  caller.MinutesLeft = in.Int16(7);
  caller.SfdoorsLine8 = in.Carried(8);
  caller.SfdoorsLine9 = in.Text(9);
  caller.SfdoorsAnsiText = in.Text(10);
  // Only a TRUE line turns ANSI and color on; any other text leaves both as they were.
  if (IsTrue(caller.SfdoorsAnsiText)) {
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
  }
  caller.SecurityLevel = in.Int32(11);
  caller.Uploads = in.Int32(12);
  caller.Downloads = in.Int32(13);
  caller.TimeAllowed = in.Carried(14);
  // A value of 52200 gives "14:30".
  caller.LogonSeconds = in.Int32(15);
  // Shown as the board's clock read at logon, "9:5" for 09:05; the door still
  // counts the call's minutes from its own start.
  caller.LogonTime = std::to_string(caller.LogonSeconds / 3600) + ":" +
                     std::to_string(caller.LogonSeconds % 3600 / 60);
  caller.SfdoorsLine16 = in.Carried(16);
  caller.SfdoorsLine17 = in.Text(17);
  caller.SfdoorsLine18 = in.Text(18);
  caller.SfdoorsLine19 = in.Text(19);
  caller.SfdoorsLine20 = in.Text(20);
  // Anything but TRUE leaves ErrorCorrected as it was, and PutSfdoors writes FALSE for any value
  // other than 1.
  if (IsTrue(in.Text(21))) caller.ErrorCorrected = 1;
  caller.SfdoorsLine22 = in.Text(22);
  caller.SfdoorsLine23 = in.Text(23);
  caller.NodeNumber = in.Int16(24);
  caller.SfdoorsLine25 = in.Carried(25);
  caller.FilesDownloadedToday = in.Carried(26);
  caller.SfdoorsLine27 = in.Carried(27);
  caller.DailyDownloadKB = in.Carried(28);
  caller.UploadKB = in.Carried(29);
  caller.DownloadKB = in.Carried(30);
  caller.HomePhone = in.Text(31);
  caller.City = in.Text(32);
}

void PutSfdoors(const CallerInfo& c) {
  std::vector<std::string> out = {
      NumberText(c.UserRecordNumber),
      c.FullName,
      c.Password,
      c.FirstName,
      c.BaudRate == "LOCAL" ? "0" : c.BaudRate,
      NumberText(c.ComPort),
      NumberText(c.TimeLeft),
      NumberText(c.SfdoorsLine8),
      c.SfdoorsLine9,
      c.SfdoorsAnsiText,
      NumberText(c.SecurityLevel),
      NumberText(c.Uploads),
      NumberText(c.Downloads),
      NumberText(c.TimeAllowed),
      NumberText(c.LogonSeconds),
      NumberText(c.SfdoorsLine16),
      c.SfdoorsLine17,
      c.SfdoorsLine18,
      c.SfdoorsLine19,
      c.SfdoorsLine20,
      c.ErrorCorrected == 1 ? "TRUE" : "FALSE",
      c.SfdoorsLine22,
      c.SfdoorsLine23,
      NumberText(c.NodeNumber),
      NumberText(c.SfdoorsLine25),
      NumberText(c.FilesDownloadedToday),
      NumberText(c.SfdoorsLine27),
      NumberText(c.DailyDownloadKB),
      NumberText(c.UploadKB),
      NumberText(c.DownloadKB),
      c.HomePhone,
      c.City,
  };
  // WriteTextFile's default durability applies, so the file is on the disk before it takes the
  // name.
  WriteTextFile(ResolvePath(c.DropFilePath), out);
}

}  // namespace telvo
