#pragma once
// DOOR32.SYS, the eleven-line drop file of boards that hand a door the
// caller's connection itself (a socket or an open serial port) instead of a
// port number. The door reads it and writes nothing back: boards do not read
// it after the door.

#include <cstdint>

#include "dropfiles/caller_info.h"
#include "platform/clock.h"

namespace telvo {

// DOOR32.SYS comm types (line 1).
inline constexpr std::int16_t kCommLocal = 0;
inline constexpr std::int16_t kCommSerial = 1;
inline constexpr std::int16_t kCommTelnet = 2;

// Reads the DOOR32.SYS at caller.DropFilePath and sets DropFileType to
// DOOR32.SYS. A remote call (comm type 1 or 2) is on COM1 and keeps the comm
// type and descriptor for choosing the line; comm type 0 is a call at the
// sysop's keyboard. The logon time is now, the file has none. Throws
// RunTimeError for a missing file, fewer than 11 lines (Input Past End) or a
// number outside its field's range (Overflow).
void GetDoor32Sys(CallerInfo& caller, const LocalTime& now);

}  // namespace telvo
