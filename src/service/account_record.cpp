#include "service/account_record.h"

#include <stdexcept>

namespace telvo {
namespace {

constexpr std::size_t kCreditsAt = 30;
constexpr std::size_t kProtocolAt = 32;
constexpr std::size_t kSentAt = 34;
constexpr std::size_t kLongDistanceAt = 36;
constexpr std::size_t kReservedAt = 37;

// Byte order is spelled out rather than left to the machine: the file is
// shared with other nodes and outlives any one build of the door.
void PutInt16Le(std::string& out, std::size_t at, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out[at] = static_cast<char>(bits & 0xFF);
  out[at + 1] = static_cast<char>(bits >> 8);
}

std::int16_t GetInt16Le(std::string_view in, std::size_t at) {
  const auto low = static_cast<std::uint8_t>(in[at]);
  const auto high = static_cast<std::uint8_t>(in[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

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
  out.replace(0, kAccountNameSize, AccountName(record.Name));
  PutInt16Le(out, kCreditsAt, record.PageCredits);
  PutInt16Le(out, kProtocolAt, record.Protocol);
  PutInt16Le(out, kSentAt, record.PagesSent);
  out[kLongDistanceAt] = record.LongDistance;
  out.replace(kReservedAt, kAccountReservedSize,
              Fit(record.Reserved, kAccountReservedSize, '0'));
  return out;
}

AccountRecord DecodeAccountRecord(std::string_view bytes) {
  if (bytes.size() != kAccountRecordSize) {
    throw std::invalid_argument("an account record is 86 bytes");
  }
  AccountRecord record;
  record.Name = std::string(bytes.substr(0, kAccountNameSize));
  record.PageCredits = GetInt16Le(bytes, kCreditsAt);
  record.Protocol = GetInt16Le(bytes, kProtocolAt);
  record.PagesSent = GetInt16Le(bytes, kSentAt);
  record.LongDistance = bytes[kLongDistanceAt];
  record.Reserved =
      std::string(bytes.substr(kReservedAt, kAccountReservedSize));
  return record;
}

}  // namespace telvo
