#pragma once
// CALLINFO.BBS, the 36-line drop file that gives the connect rate on line 2 as
// a one-digit code. Lines are kept as the board wrote them, so the file goes
// back changed only where the call changed something.

#include "dropfiles/caller_info.h"

namespace telvo {

// Reads the CALLINFO.BBS at caller.DropFilePath and sets DropFileType to
// CALLINFO.BBS. Throws DropFileTooShort (3-second pause, light red) for a file
// under 12 bytes and RunTimeError for a missing file or a number out of its
// field's range; missing lines read as empty.
void GetCallinfo(CallerInfo& caller);

// Replaces the file at caller.DropFilePath with the record as a CALLINFO.BBS:
// the lines as read, with the minutes now left, the minutes since logon and
// the node as the record holds them. Line 2 gets the code of the rate when
// the rate has one and otherwise goes back as it was read.
void PutCallinfo(const CallerInfo& caller);

}  // namespace telvo
