#pragma once
// DOOR.SYS, the 52-line drop file that many boards write, and USERINFO.DAT,
// which a board leaves beside a DOOR.SYS to override a few of its items. Both
// are named by CallerInfo::DropFilePath and found without regard to letter
// case; the USERINFO.DAT family is written back only as its DOOR.SYS.

#include "dropfiles/caller_info.h"

namespace telvo {

// Reads the DOOR.SYS at caller.DropFilePath and sets DropFileType to DOOR.SYS.
// Throws DropFileTooShort for a file under 12 bytes, RunTimeError for a missing
// file, fewer than 52 lines (Input Past End) or a number outside its field's
// range (Overflow).
void GetDoorSys(CallerInfo& caller);

// Replaces the file at caller.DropFilePath with the record as a DOOR.SYS: the
// lines as read, with the minutes now left on line 19.
void PutDoorSys(const CallerInfo& caller);

// Reads the USERINFO.DAT at caller.DropFilePath over a record that GetDoorSys
// has filled and sets DropFileType to USERINFO.DAT. Lines the file lacks count
// as empty.
void GetUserinfo(CallerInfo& caller);

}  // namespace telvo
