/*
 * Checks the account record's byte layout in both directions: every field at its offset, 16-bit
 * integers signed and low byte first, stored text kept byte for byte on decode, input of the wrong
 * size refused, and a name or reserved area of the wrong length fitted rather than moving the
 * fields after it.
 */
#include "service/account_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace telvo {
namespace {

using namespace std::literals;

TEST(AccountRecord, EncodesEveryFieldAtItsOffset) {
  AccountRecord record;
  record.Name = "John Smith";  // short: padded on the way out
  record.PageCredits = -2;
  record.Protocol = 6;
  record.PagesSent = 300;
  record.LongDistance = 'Y';
  record.Reserved = std::string(49, 'r');

  // Ten name characters and 20 blanks fill 30; -2 is 0xFFFE, stored FE FF; 6 is 06 00; 300 is
  // 0x012C, stored 2C 01; 30 + 6 + 1 + 49 = 86.
  const std::string expected = "John Smith" + std::string(20, ' ') +
                               "\xFE\xFF"s + "\x06\x00"s + "\x2C\x01"s + "Y" +
                               std::string(49, 'r');
  EXPECT_EQ(EncodeAccountRecord(record), expected);
  ASSERT_EQ(expected.size(), kAccountRecordSize);
}

// Both bytes of each integer, the high bit of each, and the sign.
TEST(AccountRecord, IntegersAreSignedLittleEndianBothWays) {
  // Worked pairs: -256 is 0xFF00, stored 00 FF; 32767 is 0x7FFF, stored FF 7F; 0x1280 puts the
  // high bit in the low byte.
  const struct {
    std::int16_t value;
    std::string bytes;
  } cases[] = {
      {0, "\x00\x00"s},     {1, "\x01\x00"s},      {255, "\xFF\x00"s},
      {256, "\x00\x01"s},   {-1, "\xFF\xFF"s},     {-256, "\x00\xFF"s},
      {32767, "\xFF\x7F"s}, {-32768, "\x00\x80"s}, {0x1280, "\x80\x12"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A whole record: the 30-byte padded name, the case's two bytes in each of the three integer
    // slots, 'N' and 49 '0's.
    std::string bytes = NewAccount("X").Name + c.bytes + c.bytes + c.bytes +
                        "N" + std::string(49, '0');
    const AccountRecord decoded = DecodeAccountRecord(bytes);
    EXPECT_EQ(decoded.PageCredits, c.value);
    EXPECT_EQ(decoded.Protocol, c.value);
    EXPECT_EQ(decoded.PagesSent, c.value);
    EXPECT_EQ(EncodeAccountRecord(decoded), bytes);
  }
}

TEST(AccountRecord, DecodeKeepsNameAndReservedExactlyAsStored) {
  const std::string name = "Mary Jones" + std::string(20, ' ');
  // Ten digits, 38 '0's and a 0x01 byte make 49, none of which decoding may change.
  const std::string reserved = "0123456789" + std::string(38, '0') + "\x01";
  const std::string bytes =
      name + "\x05\x00"s + "\x00\x00"s + "\x00\x00"s + "N" + reserved;

  const AccountRecord record = DecodeAccountRecord(bytes);
  EXPECT_EQ(record.Name, name);
  EXPECT_EQ(record.Reserved, reserved);
  EXPECT_EQ(record.LongDistance, 'N');
  EXPECT_EQ(EncodeAccountRecord(record), bytes);
  // Dropping one byte leaves 85, which is not a record.
  EXPECT_THROW(DecodeAccountRecord(bytes.substr(1)), std::invalid_argument);
}

TEST(AccountRecord, NewAccountHasNothingGrantedAndFitsTheName) {
  const AccountRecord fresh = NewAccount("Jo");
  EXPECT_EQ(fresh.Name, "Jo" + std::string(28, ' '));
  EXPECT_EQ(fresh.PageCredits, 0);
  EXPECT_EQ(fresh.Protocol, 0);
  EXPECT_EQ(fresh.PagesSent, 0);
  EXPECT_EQ(fresh.LongDistance, 'N');
  EXPECT_EQ(fresh.Reserved, std::string(49, '0'));

  const std::string long_name = "Bartholomew Fitzgerald-Montgomery III";
  EXPECT_EQ(NewAccount(long_name).Name, long_name.substr(0, 30));
  // A name or reserved area of the wrong length never shifts the fields.
  AccountRecord odd = NewAccount("A");
  odd.Name = long_name;
  odd.Reserved = "1";
  const std::string bytes = EncodeAccountRecord(odd);
  ASSERT_EQ(bytes.size(), kAccountRecordSize);
  EXPECT_EQ(bytes.substr(0, 30), long_name.substr(0, 30));
  // From offset 36: the flag 'N', then Reserved "1" filled out with 48 '0's.
  EXPECT_EQ(bytes.substr(36), "N1" + std::string(48, '0'));
}

}  // namespace
}  // namespace telvo
