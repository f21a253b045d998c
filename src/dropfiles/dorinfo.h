#pragma once
// DORINFOx.DEF, the 13-line drop file whose name carries the node number
// (DORINFO1.DEF for node 1). Lines are taken as the board wrote them, blanks
// and all.

#include "dropfiles/caller_info.h"
#include "platform/clock.h"

namespace telvo {

// Reads the DORINFOx.DEF at caller.DropFilePath and sets DropFileType to
// DORINFOx.DEF. The file does not carry the logon time: the call counts as
// logged on at `now`, the clock at start-up. Throws DropFileTooShort (light
// red, no pause) for a file under 12 bytes and RunTimeError for a missing file
// or a number out of its field's range; missing lines read as empty.
void GetDorinfo(CallerInfo& caller, const LocalTime& now);

// Replaces the file at caller.DropFilePath with the record as a DORINFOx.DEF:
// the lines as read, the board name trimmed, COM0 for a local call, the
// security level and the minutes now left with a blank for the plus sign, and
// line 13 only when the board wrote one.
void PutDorinfo(const CallerInfo& caller);

}  // namespace telvo
