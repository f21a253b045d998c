/*
 * Builds the four caller-log lines of a door log-off and appends them as 64-byte records to the
 * node's log file. LogOffTexts composes the text, and CallerLogRecord fits each line to 62
 * characters plus CR LF. AppendLogOff then writes the records one by one through a RecordWriter.
 */
#include "dropfiles/caller_log.h"

#include <cstdio>

#include "dropfiles/binary_record.h"
#include "dropfiles/numbers.h"
#include "dropfiles/pcboard_dat.h"
#include "dropfiles/text_file.h"

namespace telvo {
namespace {

constexpr std::size_t kLineWidth = kCallerLogRecordSize - 2;

std::string TwoDigits(int value) {
  char text[8];
  // Only the last two digits are kept, so year 2007 prints as 07 and month 1 as 01.
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

}  // namespace

std::string CallerLogRecord(std::string_view text) {
  std::string record(text.substr(0, kLineWidth));
  record.resize(kLineWidth, ' ');
  return record + "\r\n";
}

std::array<std::string, 4> LogOffTexts(const CallerInfo& caller,
                                       const LocalTime& now) {
  const std::string indent(6, ' ');
  const std::string date = TwoDigits(now.month) + "-" + TwoDigits(now.day) +
                           "-" + TwoDigits(now.year);
  const std::string time = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  return {
      indent + "Logged off from (" + caller.DoorName + ")",
      indent + "Minutes Used:" + SignedNumberText(caller.TimeUsed),
      date + " (" + time + ") (" + NumberText(caller.NodeNumber) + ") " +
          Trim(caller.FullName) + " Off Normally",
      std::string(kLineWidth, '*'),
  };
}

std::string CallerLogPath(std::string_view callers_path, std::int16_t node) {
  std::string path(callers_path);
  if (node > 0) path += NumberText(node);
  return path;
}

void AppendLogOff(const CallerInfo& caller, const LocalTime& now) {
  RecordWriter log(
      BoardFilePath(CallerLogPath(caller.PcbCallersPath, caller.NodeNumber)));
  for (const std::string& text : LogOffTexts(caller, now)) {
    const std::string record = CallerLogRecord(text);
    // The size is read again for every line, so each record follows the one just written. For
    // example, a 158-byte log holds 2 whole records, so the first new one goes in as record 3 at
    // byte 128.
    const std::int64_t whole_records =
        log.Size() / static_cast<std::int64_t>(kCallerLogRecordSize);
    log.Write(whole_records + 1,
              RecordView(reinterpret_cast<const std::uint8_t*>(record.data()),
                         record.size()));
  }
}

}  // namespace telvo
