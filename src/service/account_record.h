#pragma once
// One fax-service account as FAXUSER.DAT stores it, and its exact 86 bytes.
//
// Layout (integers signed 16-bit little-endian, text blank-padded):
//   0  Name          30 bytes, cut at 30
//  30  PageCredits    2
//  32  Protocol       2   0 none chosen, 1..7 the transfer protocols
//  34  PagesSent      2
//  36  LongDistance   1   'Y' or 'N'
//  37  Reserved      49   '0' when created, carried unchanged afterwards

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvo {

inline constexpr std::size_t kAccountRecordSize = 86;
inline constexpr std::size_t kAccountNameSize = 30;
inline constexpr std::size_t kAccountReservedSize = 49;

struct AccountRecord {
  // The stored name, blank-padded to 30 (AccountName makes one).
  std::string Name;
  std::int16_t PageCredits = 0;
  std::int16_t Protocol = 0;
  std::int16_t PagesSent = 0;
  char LongDistance = 'N';
  std::string Reserved = std::string(kAccountReservedSize, '0');

  bool operator==(const AccountRecord&) const = default;
};

// The name as a record holds it: cut at 30 characters or padded with blanks.
std::string AccountName(std::string_view name);

// A caller's first record: no credits, no protocol, no long distance.
AccountRecord NewAccount(std::string_view full_name);

// The 86 bytes of the record. A Name or Reserved of the wrong length is fitted
// (blanks and '0's pad them), so the record never spills into the next one.
std::string EncodeAccountRecord(const AccountRecord& record);

// Reads exactly kAccountRecordSize bytes; anything else is a caller's bug and
// throws std::invalid_argument.
AccountRecord DecodeAccountRecord(std::string_view bytes);

}  // namespace telvo
