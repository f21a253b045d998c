#pragma once
// PCBoard's caller log, one file per node: 64-byte records, each a line of 62
// characters and CR LF, so the board can both list it as text and address it
// by record. A caller who logs off from inside a door is recorded there by
// the door, since the board never sees that log-off itself.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "dropfiles/caller_info.h"
#include "platform/clock.h"

namespace telvo {

inline constexpr std::size_t kCallerLogRecordSize = 64;

// The record for one line: the text cut to 62 characters or padded with
// blanks to 62, then CR LF.
std::string CallerLogRecord(std::string_view text);

// The four lines of a log-off: the door's name, the minutes used, the date,
// time, node and caller, and a rule of asterisks.
std::array<std::string, 4> LogOffTexts(const CallerInfo& caller,
                                       const LocalTime& now);

// The node's log: the base name from PCBOARD.DAT line 30 with the node number
// after it; node 0 (or below) uses the base name alone.
std::string CallerLogPath(std::string_view callers_path, std::int16_t node);

// Writes the four log-off records at the end of caller.PcbCallersPath's log
// for caller.NodeNumber, creating it when missing. Each goes in after the
// last whole record, so a torn record left by a crash is overwritten. Throws
// RunTimeError with the errno's number when the log cannot be written.
void AppendLogOff(const CallerInfo& caller, const LocalTime& now);

}  // namespace telvo
