#include "framework/caller_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvo {
namespace {

using namespace std::string_literals;

// Every key the decoder gives for bytes fed at once, asked at the same moment
// and again once the wait is over.
std::vector<std::string> KeysOf(const std::string& bytes) {
  CallerKeyDecoder decoder;
  decoder.Feed(bytes, 1000);
  std::vector<std::string> keys;
  for (std::string key; !(key = decoder.NextKey(1000)).empty();) {
    keys.push_back(key);
  }
  for (std::string key; !(key = decoder.NextKey(2000)).empty();) {
    keys.push_back(key);
  }
  return keys;
}

TEST(CallerKeyDecoder, CapitalsAreLettersAndOnlyANulMakesAScanCode) {
  const struct {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"HPKM", {"H", "P", "K", "M"}},
      {"REPORT.TXT", {"R", "E", "P", "O", "R", "T", ".", "T", "X", "T"}},
      {"\0H\0P\0K\0M"s, {"\0H"s, "\0P"s, "\0K"s, "\0M"s}},
      // A NUL on its own is nothing, also before another NUL, and a byte
      // after it that is no cursor key's scan code is the byte typed.
      {"a\0"s, {"a"}},
      {"\0\0H"s, {"\0H"s}},
      {"a\0b\0/c"s, {"a", "b", "/", "c"}},
      {"\r\x1b[A\x7f", {"\r", "\x1b", "[", "A", "\x7f"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(KeysOf(c.bytes), c.keys);
  }
}

// The pair may come in two reads: a scan code read within the wait completes
// it, and so does one read later that was there before the NUL was given up.
// Once the wait has passed with nothing after it, the NUL is gone and the
// next byte is the letter typed.
TEST(CallerKeyDecoder, ANulWaitsAShortWhileForItsScanCode) {
  constexpr std::int64_t kWait = CallerKeyDecoder::kScanCodeWaitMillis;
  CallerKeyDecoder decoder;
  EXPECT_EQ(decoder.WaitMillis(0), -1);

  decoder.Feed("\0"s, 100);
  EXPECT_EQ(decoder.WaitMillis(100), kWait);
  EXPECT_EQ(decoder.NextKey(100 + kWait - 1), "");
  EXPECT_EQ(decoder.WaitMillis(100 + kWait - 1), 1);
  decoder.Feed("P", 100 + kWait - 1);
  EXPECT_EQ(decoder.WaitMillis(100 + kWait - 1), 0);
  EXPECT_EQ(decoder.NextKey(100 + kWait - 1), "\0P"s);
  EXPECT_EQ(decoder.WaitMillis(200), -1);

  decoder.Feed("\0"s, 300);
  decoder.Feed("H", 5000);  // the door was busy: nobody asked meanwhile
  EXPECT_EQ(decoder.NextKey(5000), "\0H"s);

  decoder.Feed("\0"s, 6000);
  EXPECT_EQ(decoder.WaitMillis(6000 + kWait + 10), 0);
  EXPECT_EQ(decoder.NextKey(6000 + kWait), "");
  EXPECT_EQ(decoder.WaitMillis(6000 + kWait), -1);
  decoder.Feed("H", 6000 + kWait + 1);
  EXPECT_EQ(decoder.NextKey(6000 + kWait + 1), "H");
}

}  // namespace
}  // namespace telvo
