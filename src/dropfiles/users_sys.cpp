#include "dropfiles/users_sys.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/caller_log.h"
#include "dropfiles/pcboard_sys.h"
#include "dropfiles/pcboard_user_file.h"
#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"

namespace telvo {
namespace {

// The USERS.SYS record: a 40-byte header, then the caller's entry. Text items
// are NUL-terminated within their width.
constexpr std::size_t kUpdated = 39;          // byte, header
constexpr std::size_t kFullName = 40;         // 26 chars
constexpr std::size_t kLastDay = 132;         // int16 day number
constexpr std::size_t kLastTime = 134;        // 6 chars, "hh:mm "
constexpr std::size_t kProtocol = 141;        // 1 char
constexpr std::size_t kSecurity = 145;        // int16
constexpr std::size_t kTimesOn = 147;         // int16
constexpr std::size_t kPageLength = 149;      // byte
constexpr std::size_t kUploads = 150;         // int16
constexpr std::size_t kDownloads = 152;       // int16
constexpr std::size_t kDailyBytes = 154;      // int32
constexpr std::size_t kElapsed = 220;         // int16
constexpr std::size_t kLastConference = 226;  // int16
constexpr std::size_t kTotalDownBytes = 228;  // int32
constexpr std::size_t kTotalUpBytes = 232;    // int32
constexpr std::size_t kDeleteFlag = 236;      // byte
constexpr std::size_t kMessagesRead = 250;    // int32
constexpr std::size_t kMessagesLeft = 254;    // int32

constexpr int kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                      181, 212, 243, 273, 304, 334};

using UsersRecord = std::array<std::uint8_t, kUsersSysRecordSize>;

std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() == 1 ? "0" + text : text;
}

// A value for a byte or 16-bit item that the door cannot store there is an
// Overflow, as any conversion into a narrower field is.
template <class Int>
Int Narrowed(std::int64_t value, const char* item) {
  if (value < std::numeric_limits<Int>::min() ||
      value > std::numeric_limits<Int>::max()) {
    throw RunTimeError(
        kErrOverflow,
        std::string("USERS.SYS ") + item + " " + std::to_string(value) +
            " is out of range (" +
            std::to_string(std::numeric_limits<Int>::min()) + " to " +
            std::to_string(std::numeric_limits<Int>::max()) + ")");
  }
  return static_cast<Int>(value);
}

// The kept record with this call's items set; built whole before anything is
// written, so a value that does not fit leaves every board file as it was.
UsersRecord UpdatedUsersSys(const CallerInfo& caller, const LocalTime& now) {
  const bool log_off = caller.LogOffRequested == 1;
  UsersRecord record = caller.UsersSysRecord;
  PutByte(record, kUpdated, 1);
  if (log_off) {
    PutInt16(record, kLastDay,
             static_cast<std::int16_t>(UsersSysDayNumber(now)));
  }
  PutText(record, kLastTime, 6,
          TwoDigits(now.hour) + ":" + TwoDigits(now.minute));
  PutText(record, kProtocol, 1,
          std::string_view(caller.DefaultProtocol).substr(0, 1));
  // The 16-bit items take the low 16 bits of wider counts, as the board
  // itself stores them; the 32-bit byte and message counts came from here
  // and go back whole.
  PutInt16(record, kSecurity, static_cast<std::int16_t>(caller.SecurityLevel));
  PutByte(record, kPageLength,
          Narrowed<std::uint8_t>(caller.PageLength, "page length"));
  PutInt16(record, kUploads, static_cast<std::int16_t>(caller.Uploads));
  PutInt16(record, kDownloads, static_cast<std::int16_t>(caller.Downloads));
  PutInt32(record, kDailyBytes,
           static_cast<std::int32_t>(caller.DailyDownloadBytes));
  std::int64_t elapsed = std::int64_t{caller.ElapsedTimeOn} + caller.TimeAdjust;
  if (log_off) elapsed += caller.TimeUsed;
  PutInt16(record, kElapsed, Narrowed<std::int16_t>(elapsed, "elapsed time"));
  PutInt16(record, kLastConference, caller.LastConference);
  PutInt32(record, kTotalDownBytes,
           static_cast<std::int32_t>(caller.TotalDownloadBytes));
  PutInt32(record, kTotalUpBytes,
           static_cast<std::int32_t>(caller.TotalUploadBytes));
  PutByte(record, kDeleteFlag,
          Narrowed<std::uint8_t>(caller.UsersDeleteFlag, "delete flag"));
  PutInt32(record, kMessagesRead,
           static_cast<std::int32_t>(caller.MessagesRead));
  PutInt32(record, kMessagesLeft,
           static_cast<std::int32_t>(caller.MessagesLeft));
  return record;
}

}  // namespace

std::int32_t UsersSysDayNumber(const LocalTime& date) {
  const std::int64_t years = (std::int64_t{date.year} * 36525 - 69397500) / 100;
  const int month = std::clamp(date.month, 1, 12);
  return static_cast<std::int32_t>(years + date.day +
                                   kDaysBeforeMonth[month - 1]);
}

void GetUsersSys(CallerInfo& caller, const EnvironmentLookup& getenv) {
  caller.DropFileType = kUsersSys;
  const std::string pcboard_sys = PcboardSysBesideUsersSys(caller.DropFilePath);
  ReadPcboardSys(caller, pcboard_sys);
  const PcboardDat dat = ReadPcboardDat(PcboardDatPath(pcboard_sys, getenv));
  caller.PcbCallersPath = dat.CallersPath;
  caller.LastDateOn =
      ReadPcboardUser(dat.UsersPath, caller.UserRecordNumber).LastDateOn;

  const RecordReader file(ResolvePath(caller.DropFilePath));
  const std::vector<std::uint8_t> bytes = file.Read(1, kUsersSysRecordSize);
  std::copy(bytes.begin(), bytes.end(), caller.UsersSysRecord.begin());
  const RecordView record(caller.UsersSysRecord);

  std::string name = GetText(record, kFullName, 26);
  std::replace(name.begin(), name.end(), '\0', ' ');
  caller.FullName = Trim(name);
  caller.DefaultProtocol = GetText(record, kProtocol, 1);
  caller.SecurityLevel = GetInt16(record, kSecurity);
  caller.TimesOn = GetInt16(record, kTimesOn);
  caller.PageLength = GetByte(record, kPageLength);
  caller.Uploads = GetInt16(record, kUploads);
  caller.Downloads = GetInt16(record, kDownloads);
  caller.DailyDownloadBytes = GetInt32(record, kDailyBytes);
  caller.ElapsedTimeOn = GetInt16(record, kElapsed);
  caller.LastConference = GetInt16(record, kLastConference);
  caller.TotalDownloadBytes = GetInt32(record, kTotalDownBytes);
  caller.TotalUploadBytes = GetInt32(record, kTotalUpBytes);
  caller.UsersDeleteFlag = GetByte(record, kDeleteFlag);
  // Kept whole: the counts go back to the board as they came.
  caller.MessagesRead = GetInt32(record, kMessagesRead);
  caller.MessagesLeft = GetInt32(record, kMessagesLeft);
}

void PutUsersSys(const CallerInfo& caller, const LocalTime& now) {
  const UsersRecord users = UpdatedUsersSys(caller, now);
  WritePcboardSys(caller, PcboardSysBesideUsersSys(caller.DropFilePath));
  if (caller.LogOffRequested == 1 && caller.IsRemote()) {
    AppendLogOff(caller, now);
  }
  RecordWriter(ResolvePath(caller.DropFilePath)).Write(1, users);
}

}  // namespace telvo
