/*
 * Tests TelnetProtocol byte by byte against expected output, with no connection involved. Each
 * Receive case runs twice on fresh instances, once as one buffer and once one byte per call, so a
 * command split across calls must give the same data and replies as a whole one. The negotiation
 * tests check that Offers goes out only once, that answers to the door's own offers are taken
 * without reply, and that two instances talking to each other go quiet. Encode is checked before
 * and after binary transmission is agreed, on one instance.
 */
#include "platform/telnet_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace telvo {
namespace {

using namespace telnet;

// Bytes written as numbers, since most of them are not printable.
std::string Bytes(std::initializer_list<int> bytes) {
  // Each int becomes one char; Receive and Encode cast back to uint8_t, so 255 here reads as IAC
  // there.
  std::string text;
  for (int byte : bytes) text.push_back(static_cast<char>(byte));
  return text;
}

// Option and command codes the header does not define, used only as input the door must refuse or
// drop.
constexpr int kNaws = 31;
constexpr int kTerminalType = 24;
constexpr int kStatus = 5;
constexpr int kNop = 241;
constexpr int kGoAhead = 249;
constexpr int kAreYouThere = 246;

struct Received {
  std::string data, replies;
};

// One Receive call over the whole wire.
Received ReceiveWhole(TelnetProtocol& protocol, std::string_view wire) {
  Received got;
  protocol.Receive(wire, got.data, got.replies);
  return got;
}

Received ReceiveByteByByte(TelnetProtocol& protocol, std::string_view wire) {
  Received got;
  // A one-byte view of the loop variable per call; only the parser's own state carries a half-read
  // command from one call to the next.
  for (char byte : wire) protocol.Receive({&byte, 1}, got.data, got.replies);
  return got;
}

// Trace of "only the byte right after a CR is taken": 13 sets after_cr_, the second 13 keeps it
// set and is kept, the first 10 is dropped, and the second 10 and the 0 pass because after_cr_ is
// by then clear.
TEST(TelnetProtocol, TakesCommandsOutOfTheCallersBytesWholeOrInPieces) {
  struct Case {
    const char* what;
    std::string wire, data, replies;
  } cases[] = {
      {"plain text", "hello", "hello", ""},
      {"IAC IAC is one 255", Bytes({'a', kIac, kIac, 'b'}),
       Bytes({'a', 255, 'b'}), ""},
      {"CR LF and CR NUL end a line with CR alone",
       Bytes({'1', 13, 10, '2', 13, 0, '3'}), Bytes({'1', 13, '2', 13, '3'}),
       ""},
      {"only the byte right after a CR is taken",
       Bytes({13, 13, 10, 10, 0, 13, 'x'}), Bytes({13, 13, 10, 0, 13, 'x'}),
       ""},
      {"a window size report (0 80 0 25 would be the DOORWAY NUL P)",
       Bytes({'a', kIac, kSb, kNaws, 0, 80, 0, 25, kIac, kSe, 'b'}), "ab", ""},
      {"a 255 inside a subnegotiation is doubled there",
       Bytes({kIac, kSb, kNaws, 0, kIac, kIac, 0, 24, kIac, kSe, 'z'}), "z",
       ""},
      {"a subnegotiation that never ends gives way to the next command",
       Bytes({kIac, kSb, kTerminalType, 'x', kIac, kWill, kNaws, 'q'}), "q",
       Bytes({kIac, kDont, kNaws})},
      {"commands without options are dropped",
       Bytes({'a', kIac, kNop, kIac, kGoAhead, kIac, kAreYouThere, 'b'}), "ab",
       ""},
      {"options the door has no use for are refused",
       Bytes({kIac, kWill, kNaws, kIac, kWill, kTerminalType, kIac, kDo,
              kStatus}),
       "",
       Bytes({kIac, kDont, kNaws, kIac, kDont, kTerminalType, kIac, kWont,
              kStatus})},
      {"the usual options are agreed to",
       Bytes({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, kIac, kDo, kBinary,
              kIac, kWill, kBinary, kIac, kWill, kSuppressGoAhead}),
       "",
       Bytes({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead, kIac, kWill,
              kBinary, kIac, kDo, kBinary, kIac, kDo, kSuppressGoAhead})},
      {"the door does the echoing, not the client", Bytes({kIac, kWill, kEcho}),
       "", Bytes({kIac, kDont, kEcho})},
      {"turning off what is already off needs no answer",
       Bytes({kIac, kDont, kEcho, kIac, kWont, kBinary, 'k'}), "k", ""},
  };
  // Two fresh protocols per case, since Negotiate changes door_ and caller_; a shared one would
  // meet options already agreed and answer nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetProtocol whole, pieces;
    const Received at_once = ReceiveWhole(whole, c.wire);
    EXPECT_EQ(at_once.data, c.data);
    EXPECT_EQ(at_once.replies, c.replies);
    const Received split = ReceiveByteByByte(pieces, c.wire);
    EXPECT_EQ(split.data, c.data);
    EXPECT_EQ(split.replies, c.replies);
  }
}

// Offers moves door binary, echo and suppress go-ahead and caller binary to kWantYes; the second
// call finds none at kNo and returns empty.
TEST(TelnetProtocol, OffersOnceAndTakesAnswersWithoutAnsweringBack) {
  TelnetProtocol protocol;
  EXPECT_EQ(protocol.Offers(),
            Bytes({kIac, kWill, kBinary, kIac, kWill, kEcho, kIac, kWill,
                   kSuppressGoAhead, kIac, kDo, kBinary}));
  EXPECT_EQ(protocol.Offers(), "");

  // The client agrees to all but the door's echo.
  Received got = ReceiveWhole(
      protocol, Bytes({kIac, kDo, kBinary, kIac, kWill, kBinary, kIac, kDont,
                       kEcho, kIac, kDo, kSuppressGoAhead}));
  // Every request here answers a kWantYes offer; DONT ECHO on a kWantYes (not kYes) state sets kNo
  // without a refusal.
  EXPECT_EQ(got.replies, "");
  EXPECT_TRUE(protocol.DoorDoes(kBinary));
  EXPECT_TRUE(protocol.CallerDoes(kBinary));
  EXPECT_TRUE(protocol.DoorDoes(kSuppressGoAhead));
  EXPECT_FALSE(protocol.DoorDoes(kEcho));

  // Agreement repeated is not answered; a change of mind is, once.
  got = ReceiveWhole(protocol, Bytes({kIac, kDo, kBinary, kIac, kWont, kBinary,
                                      kIac, kWont, kBinary}));
  // DO BINARY on kYes changes nothing; the first WONT BINARY finds kYes and draws DONT, the second
  // finds kNo and draws nothing.
  EXPECT_EQ(got.replies, Bytes({kIac, kDont, kBinary}));
  EXPECT_FALSE(protocol.CallerDoes(kBinary));
  EXPECT_TRUE(protocol.DoorDoes(kBinary));
}

// Both send WILL BINARY, ECHO, SGA and DO BINARY; round one settles binary and draws DONT ECHO and
// DO SGA, round two answers nothing, so the loop ends after two rounds.
TEST(TelnetProtocol, TwoPartiesMakingTheSameOffersSettleWithoutALoop) {
  TelnetProtocol a, b;
  std::string to_b = a.Offers(), to_a = b.Offers();
  int rounds = 0;
  // The cap of 10 turns a negotiation loop into a failure rather than a hang.
  while (!(to_a.empty() && to_b.empty()) && rounds < 10) {
    Received at_a = ReceiveWhole(a, to_a);
    Received at_b = ReceiveWhole(b, to_b);
    // Negotiation bytes never show up as typed data.
    EXPECT_EQ(at_a.data + at_b.data, "");
    to_b = at_a.replies;
    to_a = at_b.replies;
    ++rounds;
  }
  EXPECT_LT(rounds, 10);
  // Each refuses to let the other echo, both send binary.
  EXPECT_TRUE(a.DoorDoes(kBinary) && b.DoorDoes(kBinary));
  EXPECT_TRUE(a.CallerDoes(kBinary) && b.CallerDoes(kBinary));
  EXPECT_FALSE(a.DoorDoes(kEcho) || b.DoorDoes(kEcho));
}

// Encode pushes each byte first and then its padding, so CR followed by 255 gives CR NUL 255 255.
TEST(TelnetProtocol, EncodeDoublesIacAndPadsABareCrUntilBinaryIsAgreed) {
  TelnetProtocol protocol;
  struct Case {
    std::string bytes, before_binary, in_binary;
  } cases[] = {
      {"plain", "plain", "plain"},
      {Bytes({'a', 255, 'b', 255, 255}),
       Bytes({'a', 255, 255, 'b', 255, 255, 255, 255}),
       Bytes({'a', 255, 255, 'b', 255, 255, 255, 255})},
      {"line\r\nnext", "line\r\nnext", "line\r\nnext"},
      {Bytes({'a', 13, 'b', 13}), Bytes({'a', 13, 0, 'b', 13, 0}),
       Bytes({'a', 13, 'b', 13})},
      {Bytes({13, 255}), Bytes({13, 0, 255, 255}), Bytes({13, 255, 255})},
  };
  for (const Case& c : cases) {
    // A fresh protocol has door binary at kNo, so every bare CR gets its NUL.
    EXPECT_EQ(protocol.Encode(c.bytes), c.before_binary);
  }
  // Offers first, so DO BINARY answers the door's kWantYes and draws no reply; from kNo it would
  // draw WILL BINARY.
  protocol.Offers();
  EXPECT_EQ(ReceiveWhole(protocol, Bytes({kIac, kDo, kBinary})).replies, "");
  ASSERT_TRUE(protocol.DoorDoes(kBinary));
  for (const Case& c : cases) {
    EXPECT_EQ(protocol.Encode(c.bytes), c.in_binary);
  }
}

}  // namespace
}  // namespace telvo
