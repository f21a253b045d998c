#include "platform/charset_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/recording_line.h"

namespace telvo {
namespace {

class CharsetLineTest : public ::testing::Test {
 protected:
  CharsetLineTest() {
    auto recording = std::make_unique<RecordingLine>();
    inner = recording.get();
    line = std::make_unique<CharsetLine>(std::move(recording));
  }

  std::string Read() {
    std::string typed;
    while (line->DataReady()) typed += static_cast<char>(line->GetByte());
    return typed;
  }

  RecordingLine* inner;
  std::unique_ptr<CharsetLine> line;
};

// A box corner, a shade, an accented letter, a Greek one, controls and a
// colour sequence in between: what each kind of terminal is sent.
TEST_F(CharsetLineTest, SendsEachTerminalItsOwnBytes) {
  const std::string text =
      "\x1b[1;34m\xC9\xCD\xBB\xB3\xB0\xDB\xFE \x82t\x82 \xE3\r\n\x07\x1b[0m";
  struct Case {
    CharacterSet set;
    std::string sent;
  };
  const Case cases[] = {
      {CharacterSet::kUnknown, text},
      {CharacterSet::kCp437, text},
      {CharacterSet::kUtf8, "\x1b[1;34m╔═╗│░█■ été π\r\n\x07\x1b[0m"},
      {CharacterSet::kAscii, "\x1b[1;34m+-+|### ete p\r\n\x07\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.set));
    line->UseCharacterSet(c.set);
    inner->ClearSent();
    line->Send(text);
    EXPECT_EQ(inner->sent(), c.sent);
  }
}

TEST_F(CharsetLineTest, AsciiHasOneCharacterForEveryByte) {
  line->UseCharacterSet(CharacterSet::kAscii);
  std::string every;
  for (int byte = 128; byte < 256; ++byte) every += static_cast<char>(byte);
  line->Send(every);
  ASSERT_EQ(inner->sent().size(), every.size());
  for (char c : inner->sent()) EXPECT_TRUE(c >= 32 && c < 127) << int(c);
}

TEST_F(CharsetLineTest, Utf8TypingComesBackAsCp437EvenInPieces) {
  line->UseCharacterSet(CharacterSet::kUtf8);
  // é, half of ü, then its rest; € and ← have no printable CP437 byte; a
  // stray continuation byte and a lead byte cut short by a letter are dropped.
  inner->Queue("a\xC3\xA9\xC3");
  EXPECT_EQ(Read(), "a\x82");
  inner->Queue("\xBC\xE2\x82\xAC\xE2\x86\x90\x80\xE2x\r");
  EXPECT_EQ(Read(), "\x81x\r");
}

TEST_F(CharsetLineTest, OtherSetsTakeTypingAsItComes) {
  for (CharacterSet set : {CharacterSet::kCp437, CharacterSet::kAscii}) {
    line->UseCharacterSet(set);
    inner->Queue("a\xC3\xA9\x82");
    EXPECT_EQ(Read(), "a\xC3\xA9\x82");
  }
}

TEST_F(CharsetLineTest, ALostCarrierReachesTheWatchOnEveryArming) {
  int reports = 0;
  for (int round = 1; round <= 2; ++round) {
    line->ArmCarrierWatch([&] { ++reports; });
    inner->DropCarrier();
    line->Send("x");
    EXPECT_EQ(reports, round);
    EXPECT_FALSE(line->CarrierWatchArmed());
  }
}

}  // namespace
}  // namespace telvo
