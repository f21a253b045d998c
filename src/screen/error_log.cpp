/*
 * Formats and appends lines of the door's error log. ErrorLogLine builds the fixed-format text
 * from an error number, a location and a time, and AppendErrorLog adds CR LF and appends it.
 */
#include "screen/error_log.h"

#include <cstdio>

#include "files/append_file.h"
#include "files/paths.h"

namespace telvo {
namespace {

// Numbers in the log carry a sign position and one trailing blank.
std::string LogNumber(std::int16_t value) {
  // A negative number already carries its '-', so 53 becomes " 53 " and -1 becomes "-1 ".
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

}  // namespace

std::string ErrorLogLine(ErrorLogForm form, std::int16_t number,
                         std::int16_t location, const LocalTime& when) {
  // The stamp is month, day and year, then the time, each zero-padded.
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d AT %02d:%02d:%02d",
                when.month, when.day, when.year, when.hour, when.minute,
                when.second);
  // The kReported wording has no trailing blank, so a negative location abuts it, as in "in
  // Line-2".
  return "Hingeway: ERROR # " + LogNumber(number) +
         (form == ErrorLogForm::kReported ? " in Line" : " AT LINE ") +
         LogNumber(location) + " ON " + stamp;
}

bool AppendErrorLog(const std::string& line) {
  return AppendWhole(ResolvePath(kErrorLogName), line + "\r\n");
}

}  // namespace telvo
