#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace telvo {
namespace {

using Keys = std::vector<std::string>;

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Feeds the pieces one millisecond apart, then lets 'settle_ms' pass after
// the last one, and collects every key.
Keys Decode(const std::vector<std::string>& pieces,
            std::int64_t settle_ms = 0) {
  KeyDecoder decoder;
  Keys keys;
  std::int64_t now = 1000;
  auto drain = [&] {
    for (std::string k = decoder.NextKey(now); !k.empty();
         k = decoder.NextKey(now)) {
      keys.push_back(k);
    }
  };
  for (const std::string& piece : pieces) {
    decoder.Feed(piece, ++now);
    drain();
  }
  now += settle_ms;
  drain();
  return keys;
}

TEST(KeyDecoder, KeyTable) {
  struct Case {
    std::vector<std::string> pieces;
    Keys keys;
  };
  const Case cases[] = {
      {{"\x1b[A\x1b[B\x1b[C\x1b[D"}, {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {{"\x1bOA\x1bOB\x1bOC\x1bOD"}, {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {{"\x1b[H\x1b[1~\x1bOH"}, {Ext(71), Ext(71), Ext(71)}},
      {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {Ext(82), Ext(83), Ext(73), Ext(81)}},
      {{"\x1bOR\x1bOS\x1b[13~\x1b[14~"}, {Ext(61), Ext(62), Ext(61), Ext(62)}},
      {{"\x1b[15~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
       {Ext(63), Ext(65), Ext(66), Ext(67), Ext(68)}},
      {{"\x1bx\x1bX\x1bn\x1bN"}, {Ext(45), Ext(45), Ext(49), Ext(49)}},
      {{"a\x7f"
        "b\b"},
       {"a", "\b", "b", "\b"}},
      {{"\r1 "}, {"\r", "1", " "}},
      // Pieces of one sequence, each well inside the wait.
      {{"\x1b", "[", "1", "5", "~"}, {Ext(63)}},
      {{"\x1b", "O", "S"}, {Ext(62)}},
      // Esc followed by something that starts no sequence: both are keys.
      {{"\x1bq"}, {"\x1b", "q"}},
      {{"\x1b\r"}, {"\x1b", "\r"}},
      {{"\x1b\x7f"}, {"\x1b", "\b"}},
      {{"\x1b\x1b[A"}, {"\x1b", Ext(72)}},
      // Sequences the door has no key for are dropped whole.
      {{"\x1b[24~x\x1b[1;5Ay\x1bOPz"}, {"x", "y", "z"}},
      {{"\x1b[" + std::string(100, '1') + "~k"}, {"k"}},
      // A broken sequence is dropped; the control that broke it is typed.
      {{"\x1b[1\r"}, {"\r"}},
      // A NUL from the terminal must not pose as an extended key.
      {{std::string("a\0b", 3)}, {"a", "b"}},
      // Letters typed in UTF-8 arrive as their code page 437 bytes.
      {{"\xc3\xa9", "\xc3", "\xbc"}, {"\x82", "\x81"}},
      {{"\xe2\x86\x91z"}, {"z"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& p : c.pieces) shown += p;
    EXPECT_EQ(Decode(c.pieces), c.keys) << testing::PrintToString(shown);
  }
}

TEST(KeyDecoder, LoneEscWaitsFiftyMilliseconds) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.PendingDeadline(), -1);
  decoder.Feed("\x1b", 1000);
  EXPECT_EQ(decoder.NextKey(1049), "");
  EXPECT_EQ(decoder.PendingDeadline(), 1050);
  EXPECT_EQ(decoder.NextKey(1050), "\x1b");
  EXPECT_EQ(decoder.PendingDeadline(), -1);
  EXPECT_EQ(decoder.NextKey(1050), "");

  // A half sequence that is never finished: Esc and then plain typing.
  decoder.Feed("\x1b[1", 2000);
  EXPECT_EQ(decoder.NextKey(2010), "");
  Keys keys;
  for (std::string k = decoder.NextKey(2050); !k.empty();
       k = decoder.NextKey(2050)) {
    keys.push_back(k);
  }
  EXPECT_EQ(keys, (Keys{"\x1b", "[", "1"}));

  // A byte that comes after the wait belongs to no sequence, even if nobody
  // asked for a key in between.
  decoder.Feed("\x1b", 3000);
  decoder.Feed("[A", 3100);
  keys.clear();
  for (std::string k = decoder.NextKey(3100); !k.empty();
       k = decoder.NextKey(3100)) {
    keys.push_back(k);
  }
  EXPECT_EQ(keys, (Keys{"\x1b", "[", "A"}));
}

}  // namespace
}  // namespace telvo
