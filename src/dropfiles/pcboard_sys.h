#pragma once
// PCBOARD.SYS, the 128-byte record through which PCBoard hands a door its
// caller and takes the caller back. Besides the record the PCBOARD.SYS family
// reads PCBOARD.DAT (to find the user file and the caller log) and the
// caller's user record. The record is kept as read, so the write-back changes
// only the bytes the call changed.

#include <cstddef>
#include <string>
#include <string_view>

#include "dropfiles/caller_info.h"
#include "dropfiles/pcboard_dat.h"
#include "platform/clock.h"

namespace telvo {

inline constexpr std::size_t kPcboardSysRecordSize = 128;

// Reads the PCBOARD.SYS at caller.DropFilePath, the PCBOARD.DAT that PCBDAT
// names (or the one beside it) and the caller's user record; sets
// DropFileType to PCBOARD.SYS.
// Throws DropFileTooShort (pause 2 seconds) for a PCBOARD.SYS under 128 bytes,
// DoorEnd{0} for a blank connect rate (the board's mark of a caller already
// gone: the call ends silently), RunTimeError for a missing file, a
// PCBOARD.DAT under 90 lines or a user file without the caller's record.
void GetPcboardSys(CallerInfo& caller, const EnvironmentLookup& getenv);

// Writes PCBOARD.SYS back at caller.DropFilePath: on a normal return the kept
// record with the switches, the minutes used and left, the download allowance
// and the language as they are now; on a log-off a record blank after the
// switches, followed by the log-off lines in the node's caller log (local
// calls too). now dates the log. Throws RunTimeError when a file cannot be
// written.
void PutPcboardSys(const CallerInfo& caller, const LocalTime& now);

// Pieces the USERS.SYS family shares.

// The PCBOARD.SYS that the board leaves beside a USERS.SYS.
std::string PcboardSysBesideUsersSys(std::string_view users_sys_path);

// Reads the PCBOARD.SYS at path into caller.PcbSysRecord and the fields it
// supplies; caller.DropFileType (already set) says which family reads it,
// hence which items are taken and how a short file is reported.
void ReadPcboardSys(CallerInfo& caller, const std::string& path);

// Writes the PCBOARD.SYS at path as PutPcboardSys does, without the caller
// log; the language goes back only in the PCBOARD.SYS family.
void WritePcboardSys(const CallerInfo& caller, const std::string& path);

}  // namespace telvo
