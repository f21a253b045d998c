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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(KeysOf(c.bytes), c.keys);
  }
}

TEST(CallerKeyDecoder, TodaysTerminalsKeysBecomeTheSameKeys) {
  const struct {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"\x1b[A\x1b[B\x1b[D\x1b[C", {"\0H"s, "\0P"s, "\0K"s, "\0M"s}},
      {"\x1bOA\x1bOB\x1bOD\x1bOC", {"\0H"s, "\0P"s, "\0K"s, "\0M"s}},
      {"\r\x1b[A\x7f", {"\r", "\0H"s, "\b"}},
      // Home, End, F1, F5, Delete, Page Up, a shifted arrow and a report:
      // swallowed whole, never letters.
      {"a\x1b[H\x1b[F\x1bOP\x1b[15~\x1b[3~\x1b[5~\x1b[1;2A\x1b[?1;2cb",
       {"a", "b"}},
      // An ESC that starts no sequence is nothing; the byte after it counts.
      {"\x1bx\x1b\x1b[B", {"x", "\0P"s}},
      {"\x1b", {}},
      {"\x1b[", {}},
      // A control byte cuts a sequence short and counts itself.
      {"\x1b[1\r\x1bO\x1b[A", {"\r", "\0H"s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(KeysOf(c.bytes), c.keys);
  }
}

// The bytes of a sequence may come in separate reads within the wait; a
// sequence begun and left alone is dropped once the wait has passed.
TEST(CallerKeyDecoder, ASequenceWaitsAShortWhileForItsRest) {
  constexpr std::int64_t kWait = CallerKeyDecoder::kScanCodeWaitMillis;
  CallerKeyDecoder decoder;
  decoder.Feed("\x1b", 100);
  EXPECT_EQ(decoder.NextKey(100 + kWait - 1), "");
  decoder.Feed("[", 100 + kWait - 1);
  EXPECT_EQ(decoder.WaitMillis(100 + kWait - 1), kWait);
  decoder.Feed("B", 100 + 2 * kWait - 2);
  EXPECT_EQ(decoder.NextKey(100 + 2 * kWait - 2), "\0P"s);

  decoder.Feed("\x1b[", 1000);
  EXPECT_EQ(decoder.NextKey(1000 + kWait), "");
  EXPECT_EQ(decoder.WaitMillis(1000 + kWait), -1);
  decoder.Feed("B", 1000 + kWait + 1);
  EXPECT_EQ(decoder.NextKey(1000 + kWait + 1), "B");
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
