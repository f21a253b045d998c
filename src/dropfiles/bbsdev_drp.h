#pragma once
// BBSDEV.DRP, the UTF-8 drop file of today's boards: nineteen lines (more in a
// newer minor version) that say exactly how the caller is connected, which
// character set their terminal reads and when, in UTC, they must log off. The
// door reads it and writes nothing back: the format has no write-back.

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/caller_info.h"
#include "platform/clock.h"

namespace telvo {

// CommType of a caller on a plain socket or on standard input and output
// (CommHandle -1): the board has already ended the caller's own protocol.
inline constexpr std::int16_t kCommPlain = 3;

// The minutes a caller gets when the board sets no logoff time: a day.
inline constexpr std::int16_t kMinutesWithoutLogoff = 1440;

// The environment variable through which a board names the file; it wins
// over the configuration's path.
inline constexpr std::string_view kBbsdevDrpVariable = "BBSDEV_DRP";

// Reads the BBSDEV.DRP at caller.DropFilePath and sets DropFileType to it.
// utc_now (seconds since 1970, UTC) turns the logoff time into MinutesLeft,
// rounded down; a logoff time already past leaves none. A damaged file throws
// RunTimeError whose location is the file's line number and whose detail
// names the file, the line and the reason; a serial kind of connection throws
// UnsupportedCommType.
void GetBbsdevDrp(CallerInfo& caller, const LocalTime& now,
                  std::int64_t utc_now);

// The same for the file's bytes; path only names the file in messages.
void ReadBbsdevDrp(CallerInfo& caller, std::string_view bytes,
                   const std::string& path, const LocalTime& now,
                   std::int64_t utc_now);

}  // namespace telvo
