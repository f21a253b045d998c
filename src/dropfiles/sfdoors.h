#pragma once
// SFDOORS.DAT, the 32-line drop file that gives the connect rate as a plain
// number (0 for a local call) and the logon time in seconds since midnight.

#include "dropfiles/caller_info.h"
#include "platform/clock.h"

namespace telvo {

// Reads the SFDOORS.DAT at caller.DropFilePath and sets DropFileType to
// SFDOORS.DAT. `now` is the clock at start-up: it gives today's date as the
// last call and the minute of logon that the door counts time from. Throws
// RunTimeError for a missing file or a number out of its field's range; any
// length is accepted and missing lines read as empty.
void GetSfdoors(CallerInfo& caller, const LocalTime& now);

// Replaces the file at caller.DropFilePath with the record as an SFDOORS.DAT:
// the lines as read (trimmed), with the minutes now left, "0" for a local
// rate and TRUE or FALSE for error correction.
void PutSfdoors(const CallerInfo& caller);

}  // namespace telvo
