/*
 * Turns an account record into its fixed 86 bytes and back, each field at its own offset through
 * the byte-record helpers. Fit gives both text fields their exact width, so a short or long value
 * never shifts the fields after it. Encoding starts from a zeroed buffer of one record's size, and
 * decoding accepts only a slice that is exactly one record.
 */
#include "service/account_record.h"

#include <stdexcept>

#include "dropfiles/binary_record.h"

namespace telvo {
namespace {

// Offsets follow from the 30-byte name: each int16 takes 2 bytes, so 30, 32, 34, then the one-byte
// flag at 36, and Reserved runs from 37 to 85 (37 + 49 = 86).
constexpr std::size_t kCreditsAt = 30;
constexpr std::size_t kProtocolAt = 32;
constexpr std::size_t kSentAt = 34;
constexpr std::size_t kLongDistanceAt = 36;
constexpr std::size_t kReservedAt = 37;

// Cuts first, then pads: "Jo" to 30 with ' ' gives "Jo" and 28 blanks, and a 37-character name
// keeps its first 30.
std::string Fit(std::string_view text, std::size_t size, char pad) {
  std::string fitted(text.substr(0, size));
  fitted.resize(size, pad);
  return fitted;
}

}  // namespace

std::string AccountName(std::string_view name) {
  return Fit(name, kAccountNameSize, ' ');
}

AccountRecord NewAccount(std::string_view full_name) {
  AccountRecord record;
  record.Name = AccountName(full_name);
  return record;
}

std::string EncodeAccountRecord(const AccountRecord& record) {
  std::string out(kAccountRecordSize, '\0');
  const RecordBytes bytes(reinterpret_cast<std::uint8_t*>(out.data()),
                          out.size());
  PutText(bytes, 0, kAccountNameSize, record.Name);
  PutInt16(bytes, kCreditsAt, record.PageCredits);
  PutInt16(bytes, kProtocolAt, record.Protocol);
  PutInt16(bytes, kSentAt, record.PagesSent);
  PutByte(bytes, kLongDistanceAt,
          static_cast<std::uint8_t>(record.LongDistance));
  // Padding with '0' turns a short Reserved such as "1" into "1" and 48 '0's, ending exactly at
  // byte 86.
  PutText(bytes, kReservedAt, kAccountReservedSize,
          Fit(record.Reserved, kAccountReservedSize, '0'));
  return out;
}

AccountRecord DecodeAccountRecord(std::string_view bytes) {
  if (bytes.size() != kAccountRecordSize) {
    throw std::invalid_argument("an account record is 86 bytes");
  }
  const RecordView record_bytes(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  AccountRecord record;
  // Name and Reserved are kept as stored, padding included, so encoding a decoded record gives
  // back the same bytes.
  record.Name = GetText(record_bytes, 0, kAccountNameSize);
  record.PageCredits = GetInt16(record_bytes, kCreditsAt);
  record.Protocol = GetInt16(record_bytes, kProtocolAt);
  record.PagesSent = GetInt16(record_bytes, kSentAt);
  record.LongDistance =
      static_cast<char>(GetByte(record_bytes, kLongDistanceAt));
  record.Reserved = GetText(record_bytes, kReservedAt, kAccountReservedSize);
  return record;
}

}  // namespace telvo
