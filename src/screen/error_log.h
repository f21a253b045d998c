#pragma once
// HINGEX.ERR, the door's error log: one line per failure, appended, never
// truncated. Boards' sysops and their tools read it, so its format is fixed.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace telvo {

inline constexpr std::string_view kErrorLogName = "HINGEX.ERR";

enum class ErrorLogForm {
  kReported,       // written by the error reporter: "... in Line ..."
  kPendingAtExit,  // written when the call ends with an error pending: "... AT
                   // LINE ..."
};

// "Hingeway: ERROR #  53  in Line 0  ON 12-12-2026 AT 18:30:00", without line
// end.
std::string ErrorLogLine(ErrorLogForm form, std::int16_t number,
                         std::int16_t location, const LocalTime& when);

// Appends one line (with CR LF) to the error log in the current directory.
// Returns false when the log could not be written; nothing else can be done
// then.
bool AppendErrorLog(const std::string& line);

}  // namespace telvo
