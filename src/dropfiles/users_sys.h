#pragma once
// USERS.SYS, the record through which PCBoard gives a door the caller's whole
// user entry: a 40-byte header and the caller's record, 258 bytes in all. In
// this family PCBOARD.SYS beside it still supplies the call (rate, port,
// minutes), and both files go back at the end.

#include <cstddef>
#include <cstdint>

#include "dropfiles/caller_info.h"
#include "dropfiles/pcboard_dat.h"
#include "platform/clock.h"

namespace telvo {

inline constexpr std::size_t kUsersSysRecordSize = 258;

// Reads the PCBOARD.SYS beside the USERS.SYS at caller.DropFilePath, the
// PCBOARD.DAT that PCBDAT names (or the one beside PCBOARD.SYS), the date of
// the last call from the caller's user record, then the USERS.SYS; sets
// DropFileType to USERS.SYS.
// Throws DropFileTooShort ("PCBOARD.SYS", pause 4 seconds) for a PCBOARD.SYS
// under 128 bytes, DoorEnd{0} for its blank connect rate, RunTimeError for a
// missing file, a PCBOARD.DAT under 90 lines, a user file without the
// caller's record or a USERS.SYS under 258 bytes (Input Past End).
void GetUsersSys(CallerInfo& caller, const EnvironmentLookup& getenv);

// Writes back the PCBOARD.SYS beside USERS.SYS (as PutPcboardSys does, but
// leaving its language as read), on a log-off of a remote call the caller log,
// and USERS.SYS with the updated flag, the time of day (and on a log-off the
// day number) and the caller's items as they are now.
// Throws RunTimeError Overflow, before any file is touched, when the page
// length or delete flag is outside 0-255 or the elapsed time outside 16 bits;
// RunTimeError with the errno's number when a file cannot be written.
void PutUsersSys(const CallerInfo& caller, const LocalTime& now);

// The day number USERS.SYS keeps for the date of the last call, counted as
// the board counts it: whole years of 365.25 days, and no leap day added
// within the year.
std::int32_t UsersSysDayNumber(const LocalTime& date);

}  // namespace telvo
