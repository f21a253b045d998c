#include "dropfiles/pcboard_user_file.h"

#include <string_view>

#include "dropfiles/binary_record.h"
#include "dropfiles/pcboard_dat.h"
#include "dropfiles/text_file.h"
#include "lowlevel/text_slices.h"

namespace telvo {
namespace {

// Offsets into a user record.
constexpr std::size_t kLastDate = 87;    // 6 chars, yymmdd
constexpr std::size_t kSecurity = 107;   // byte
constexpr std::size_t kTimesOn = 108;    // int16
constexpr std::size_t kUploads = 111;    // int16
constexpr std::size_t kDownloads = 113;  // int16

// yymmdd becomes mm-dd-yy; a shorter date gives what it has.
std::string DashedDate(std::string_view yymmdd) {
  std::string date(CharsAt(yymmdd, 2, 2));
  date += '-';
  date += CharsAt(yymmdd, 4, 2);
  date += '-';
  date += CharsAt(yymmdd, 0, 2);
  return date;
}

}  // namespace

PcboardUser ReadPcboardUser(const std::string& path, std::int64_t number) {
  const RecordReader file(BoardFilePath(path));
  const std::vector<std::uint8_t> record =
      file.Read(number, kPcboardUserRecordSize);
  PcboardUser user;
  user.LastDateOn = DashedDate(Trim(GetText(record, kLastDate, 6)));
  user.SecurityLevel = GetByte(record, kSecurity);
  user.TimesOn = GetInt16(record, kTimesOn);
  user.Uploads = GetInt16(record, kUploads);
  user.Downloads = GetInt16(record, kDownloads);
  return user;
}

}  // namespace telvo
