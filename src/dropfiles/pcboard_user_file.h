#pragma once
// The PCBoard user file: one 400-byte record per caller, numbered from 1.
// The door reads the caller's own record for the few items that the
// PCBOARD.SYS record lacks; it never writes the file.

#include <cstdint>
#include <string>

namespace telvo {

inline constexpr std::size_t kPcboardUserRecordSize = 400;

// The items of one user record that the door takes.
struct PcboardUser {
  std::string LastDateOn;  // mm-dd-yy, from the record's yymmdd
  std::int32_t SecurityLevel = 0;
  std::int16_t TimesOn = 0;
  std::int32_t Uploads = 0, Downloads = 0;
};

// Reads record number of the user file at path (a path from PCBOARD.DAT,
// found as BoardFilePath finds it). Throws RunTimeError: Bad Record Number
// below 1, Input Past End when the file lacks the record, the errno's number
// when it cannot be opened.
PcboardUser ReadPcboardUser(const std::string& path, std::int64_t number);

}  // namespace telvo
