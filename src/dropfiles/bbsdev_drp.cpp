/*
 * Reads a BBSDEV.DRP into a CallerInfo. GetBbsdevDrp loads the whole file, up to kMaxBytes, and
 * hands the bytes to ReadBbsdevDrp. That function splits them into at most nineteen trimmed lines,
 * checks the major version and requires all nineteen lines, then takes each line in order through
 * DrpLines, whose checks throw a RunTimeError naming the file, the line and the reason. Some lines
 * are only checked and never stored: the user key, screen width, RIP and BBS software. The logon
 * date and time come from the local time passed in, and minutes left from the UTC logoff time
 * measured against utc_now.
 */
#include "dropfiles/bbsdev_drp.h"

#include <cctype>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/iana_charset.h"
#include "dropfiles/text_file.h"
#include "dropfiles/utf8_text.h"
#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "files/paths.h"

namespace telvo {
namespace {

constexpr int kLines = 19;
// Nineteen short lines; anything much larger is not a BBSDEV.DRP, and is not
// read into memory whole.
constexpr std::int64_t kMaxBytes = 64 * 1024;
// The levels that the words "sysop" and "cosysop" on the access-level line map to.
constexpr std::int32_t kSysopLevel = 255;
constexpr std::int32_t kCosysopLevel = 254;

// Each enumerator is its 1-based line number, as DrpLines::Text takes it. Because kVersion is 1,
// kLocalDisplay is 19, equal to kLines.
enum Line {
  kVersion = 1,
  kCommType,
  kCommParameters,
  kUserAlias,
  kUserKey,
  kScreenWidth,
  kScreenHeight,
  kAnsi,
  kRip,
  kCtermVersion,
  kLogoffTime,
  kCharacterSet,
  kLanguage,
  kBbsSoftware,
  kBoardName,
  kSysopAlias,
  kAccessLevel,
  kNodeNumber,
  kLocalDisplay,
};

// Each byte is cast to unsigned char before tolower, so bytes above 127 stay valid arguments. The
// result is only compared with ASCII words.
std::string Lower(std::string_view text) {
  std::string lower;
  for (char c : text) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// Keeps the last two digits and pads to two: 2026 gives "26" and 7 gives "07".
std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() == 1 ? "0" + text : text;
}

// Digits only, as the format writes its numbers; a value too large for 64
// bits stays at the largest.
std::optional<std::uint64_t> Digits(std::string_view text) {
  // An empty line is not a number, so a required number left blank fails as a type mismatch.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Checks before multiplying whether value * 10 + digit would pass the maximum. If so, the
    // value stays at the uint64 maximum for the remaining digits, so twenty-three nines give that
    // maximum rather than wrapping.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

// The file's lines, each checked and taken as the format has them.
class DrpLines {
 public:
  DrpLines(std::string path, std::vector<std::string> lines)
      : path_(std::move(path)), lines_(std::move(lines)) {}

  // The error number tells the kind of fault, the location is the line, and the detail reads "path
  // line N: reason".
  [[noreturn]] void Damaged(int line, std::int16_t number,
                            const std::string& reason) const {
    throw RunTimeError(number,
                       path_ + " line " + std::to_string(line) + ": " + reason,
                       static_cast<std::int16_t>(line));
  }

  // line is 1-based. Callers pass kVersion only when at least one line exists, and the other lines
  // only after ReadBbsdevDrp has confirmed all nineteen are present.
  const std::string& Text(int line) const { return lines_[line - 1]; }

  // Lines are trimmed when they are split, so a line of spaces counts as empty here.
  const std::string& Required(int line, const char* what) const {
    if (Text(line).empty())
      Damaged(line, kErrIllegalFunctionCall, what + std::string(" is empty"));
    return Text(line);
  }

  // A line without digits throws kErrTypeMismatch, and a value outside low to high throws
  // kErrOverflow. A sign is not a digit, so "-1" is a type mismatch.
  std::uint64_t Number(int line, std::uint64_t low, std::uint64_t high) const {
    const std::optional<std::uint64_t> value = Digits(Text(line));
    if (!value)
      Damaged(line, kErrTypeMismatch, "\"" + Text(line) + "\" is not a number");
    if (*value < low || *value > high) {
      Damaged(line, kErrOverflow,
              Text(line) + " is outside " + std::to_string(low) + " to " +
                  std::to_string(high));
    }
    return *value;
  }

  // Takes a single Y or N in either case; "yes" is refused.
  bool YesOrNo(int line) const {
    const std::string word = Lower(Text(line));
    if (word != "y" && word != "n") {
      Damaged(line, kErrIllegalFunctionCall,
              "\"" + Text(line) + "\" is neither Y nor N");
    }
    return word == "y";
  }

 private:
  std::string path_;
  std::vector<std::string> lines_;
};

// Up to the first nineteen lines, trimmed. Lines end in CR LF or LF; a CR
// alone, a byte-order mark and bytes that are not UTF-8 make the file
// damaged. Lines past the nineteenth belong to newer minor versions and are
// not looked at.
std::vector<std::string> SplitLines(std::string_view bytes,
                                    const std::string& path) {
  // A DrpLines with no lines, used only to throw with the path before any lines exist.
  const DrpLines none(path, {});
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    none.Damaged(1, kErrIllegalFunctionCall,
                 "a byte-order mark before the text");
  }
  std::vector<std::string> lines;
  std::size_t begin = 0;
  // Stops after nineteen lines or at the end of the bytes. A last line without a line end is still
  // taken, and a file ending in a line end gives no empty line after it.
  while (begin < bytes.size() && lines.size() < kLines) {
    const int number = static_cast<int>(lines.size()) + 1;
    std::size_t end = bytes.find_first_of("\r\n", begin);
    std::size_t next = 0;
    if (end == std::string_view::npos) {
      end = next = bytes.size();
    } else if (bytes[end] == '\n') {
      next = end + 1;
    } else if (end + 1 < bytes.size() && bytes[end + 1] == '\n') {
      next = end + 2;
    } else {
      none.Damaged(number, kErrIllegalFunctionCall,
                   "a carriage return without a line feed");
    }
    const std::string_view line = bytes.substr(begin, end - begin);
    if (!IsUtf8(line))
      none.Damaged(number, kErrIllegalFunctionCall, "not UTF-8");
    // Trimmed only after the UTF-8 check.
    lines.push_back(Trim(line));
    begin = next;
  }
  return lines;
}

// Needs digits on both sides of the first dot and a major part that is exactly "1" as text. "1.12"
// passes; "2.0", "01.0" and "1." fail.
void CheckVersion(const DrpLines& in) {
  const std::string& version = in.Text(kVersion);
  const std::size_t dot = version.find('.');
  const bool well_formed = dot != std::string::npos &&
                           Digits(version.substr(0, dot)) &&
                           Digits(version.substr(dot + 1));
  if (!well_formed) {
    in.Damaged(kVersion, kErrIllegalFunctionCall,
               "\"" + version + "\" is not a version");
  }
  if (version.substr(0, dot) != "1") {
    in.Damaged(kVersion, kErrIllegalFunctionCall,
               "version " + version + ", the door reads version 1");
  }
}

// The connection: a local call, the caller on standard input and output, or
// on a socket the board hands down. Serial ports the door would have to drive
// itself; they are the board's.
void TakeConnection(CallerInfo& caller, const DrpLines& in) {
  const std::string type = Lower(in.Text(kCommType));
  // The serial kinds are refused before any other part of the connection is looked at.
  if (type == "serial" || type == "winserial" || type == "uart" ||
      type == "fossil") {
    throw UnsupportedCommType{in.Text(kCommType), "local, stdio or socket"};
  }
  // A local call gets CommHandle -1 and ComPort 0 and leaves ComPortName as it was.
  if (type == "local") {
    caller.CommType = 0;
    caller.CommHandle = -1;
    caller.ComPort = 0;
    caller.BaudRate = "LOCAL";
    return;
  }
  if (type == "stdio") {
    caller.CommHandle = -1;
  } else if (type == "socket") {
    // A socket needs a descriptor from 0 to the int32 maximum on the next line; stdio never reads
    // that line, so it may be empty.
    caller.CommHandle = static_cast<std::int32_t>(in.Number(
        kCommParameters, 0, std::numeric_limits<std::int32_t>::max()));
  } else {
    in.Damaged(kCommType, kErrIllegalFunctionCall,
               "\"" + in.Text(kCommType) + "\" is not a communications type");
  }
  caller.CommType = kCommPlain;
  caller.ComPort = 1;
  caller.ComPortName = "COM1";
  // The status line shows the connection where other families show a rate.
  caller.BaudRate = type == "stdio" ? "STDIO" : "SOCKET";
}

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SSZ"; nothing for an empty line.
std::optional<std::int64_t> LogoffTime(const DrpLines& in) {
  const std::string& text = in.Text(kLogoffTime);
  if (text.empty()) return std::nullopt;
  const auto bad = [&] {
    in.Damaged(kLogoffTime, kErrIllegalFunctionCall,
               "\"" + text + "\" is not a UTC time (YYYY-MM-DDTHH:MM:SSZ)");
  };
  // The shape is checked first, so every field holds only digits and the dereference of Digits in
  // field cannot fail.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size()) bad();
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) bad();
  }
  const auto field = [&](std::size_t at, std::size_t length) {
    return static_cast<int>(*Digits(std::string_view(text).substr(at, length)));
  };
  std::tm parts{};
  parts.tm_year = field(0, 4) - 1900;
  parts.tm_mon = field(5, 2) - 1;
  parts.tm_mday = field(8, 2);
  parts.tm_hour = field(11, 2);
  parts.tm_min = field(14, 2);
  parts.tm_sec = field(17, 2);
  // Copied before the call because timegm normalises parts in place.
  const std::tm asked = parts;
  const std::time_t seconds = timegm(&parts);
  // timegm carries a 31st of April into May: such a date is not a date.
  if (parts.tm_year != asked.tm_year || parts.tm_mon != asked.tm_mon ||
      parts.tm_mday != asked.tm_mday || parts.tm_hour != asked.tm_hour ||
      parts.tm_min != asked.tm_min || parts.tm_sec != asked.tm_sec) {
    bad();
  }
  return static_cast<std::int64_t>(seconds);
}

// Rounds down and caps at the int16 maximum: 5445 seconds give 90 and 59 seconds give 0.
std::int16_t MinutesUntil(std::optional<std::int64_t> logoff,
                          std::int64_t utc_now) {
  if (!logoff) return kMinutesWithoutLogoff;
  const std::int64_t left = *logoff - utc_now;
  if (left <= 0) return 0;
  const std::int64_t minutes = left / 60;
  constexpr std::int64_t kMax = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(minutes > kMax ? kMax : minutes);
}

void TakeLevel(CallerInfo& caller, const DrpLines& in) {
  const std::string word = Lower(in.Text(kAccessLevel));
  // Only the word "sysop" sets IsSysop; a cosysop gets level 254 but IsSysop 0.
  caller.IsSysop = word == "sysop" ? 1 : 0;
  if (word == "sysop") {
    caller.SecurityLevel = kSysopLevel;
  } else if (word == "cosysop") {
    caller.SecurityLevel = kCosysopLevel;
  } else {
    // A board with a wider scale than the door's: the top of the door's.
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Parsed against the whole uint64 range, so a huge level is clamped to the int32 maximum
    // instead of failing; a level with a sign still fails.
    const std::uint64_t level =
        in.Number(kAccessLevel, 0, std::numeric_limits<std::uint64_t>::max());
    caller.SecurityLevel =
        static_cast<std::int32_t>(level > kMax ? kMax : level);
  }
}

}  // namespace

void ReadBbsdevDrp(CallerInfo& caller, std::string_view bytes,
                   const std::string& path, const LocalTime& now,
                   std::int64_t utc_now) {
  caller.DropFileType = kBbsdevDrp;
  std::vector<std::string> lines = SplitLines(bytes, path);
  const int count = static_cast<int>(lines.size());
  const DrpLines in(path, std::move(lines));
  // The version is checked before the line count, so a file of another major version is reported
  // as such even when it is also short.
  if (count >= 1) CheckVersion(in);
  if (count < kLines) {
    throw RunTimeError(kErrInputPastEnd,
                       path + " line " + std::to_string(count + 1) + ": " +
                           std::to_string(count) + " lines, a BBSDEV.DRP has " +
                           std::to_string(kLines),
                       static_cast<std::int16_t>(count + 1));
  }

  TakeConnection(caller, in);
  const std::string alias =
      Utf8AsCp437(in.Required(kUserAlias, "the user alias"));
  caller.Alias = caller.FullName = alias;
  // Takes the alias up to its first space, or the whole alias when there is none, because substr
  // with npos as the length takes the rest.
  caller.FirstName = alias.substr(0, alias.find(' '));
  in.Required(kUserKey, "the user key");
  // The width is only range-checked and not stored.
  in.Number(kScreenWidth, 1, 65535);
  caller.PageLength =
      static_cast<CarriedNumber>(in.Number(kScreenHeight, 1, 65535));
  const bool ansi = in.YesOrNo(kAnsi);
  caller.HasAnsi = caller.ColorOn = ansi ? -1 : 0;
  in.YesOrNo(kRip);
  // The logoff time is parsed here, so an invalid time is reported only after every earlier line
  // has passed.
  caller.MinutesLeft = MinutesUntil(LogoffTime(in), utc_now);
  // This line is not validated; the result is whatever CharacterSetOfIanaName gives for the name.
  caller.Charset = CharacterSetOfIanaName(in.Text(kCharacterSet));
  in.Required(kBbsSoftware, "the BBS software");
  caller.DropBbsName = Utf8AsCp437(in.Required(kBoardName, "the board name"));
  caller.DropSysopName =
      Utf8AsCp437(in.Required(kSysopAlias, "the sysop alias"));
  TakeLevel(caller, in);
  const auto node = static_cast<std::int16_t>(
      in.Number(kNodeNumber, 0, std::numeric_limits<std::int16_t>::max()));
  // Node 0 is accepted and becomes 1.
  caller.NodeNumber = node < 1 ? 1 : node;
  caller.LocalDisplay = in.YesOrNo(kLocalDisplay) ? -1 : 0;

  caller.TimesOn = 1;
  // Month-day-year in two digits each from the local time: 12 December 2026 gives "12-12-26".
  caller.LastDateOn = TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" +
                      TwoDigits(now.year);
  caller.LogonTime = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  // Minutes since local midnight: 10:00 gives 600.
  caller.LogonMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
}

void GetBbsdevDrp(CallerInfo& caller, const LocalTime& now,
                  std::int64_t utc_now) {
  caller.DropFileType = kBbsdevDrp;
  const std::string path = ResolvePath(caller.DropFilePath);
  const RecordReader file(path);
  // The size is checked before anything is read, so an oversized file is never loaded.
  if (file.Size() > kMaxBytes) {
    throw RunTimeError(kErrOutOfStringSpace,
                       path + ": " + std::to_string(file.Size()) +
                           " bytes, too large for a BBSDEV.DRP");
  }
  std::string bytes;
  if (file.Size() > 0) {
    const std::vector<std::uint8_t> record =
        file.Read(1, static_cast<std::size_t>(file.Size()));
    bytes.assign(record.begin(), record.end());
  }
  ReadBbsdevDrp(caller, bytes, path, now, utc_now);
}

}  // namespace telvo
