#pragma once
// GTUSER.BBS, whose first line describes the caller in blank-separated items.
// The door reads it but never writes it back; it carries neither port nor
// node, which the configuration supplies before the file is read.

#include "dropfiles/caller_info.h"
#include "platform/clock.h"

namespace telvo {

// Reads the GTUSER.BBS at caller.DropFilePath and sets DropFileType to
// GTUSER.BBS. `now` is the clock at start-up: the minutes since logon are
// taken from the caller's time limits. ComPort, ComPortName and NodeNumber are
// left as they are. Throws RunTimeError for a missing or empty file, a line
// with too few blanks to hold its items (Illegal Function Call) or a number
// out of its field's range.
void GetGtuser(CallerInfo& caller, const LocalTime& now);

}  // namespace telvo
