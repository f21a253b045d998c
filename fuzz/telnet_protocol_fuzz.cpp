// A caller's telnet client sends anything, in reads split anywhere. What the
// door takes from it must not depend on where the reads were split; the
// door's replies are whole negotiations for options it may answer to, one at
// most for each negotiation it received. The door's own bytes, encoded for
// the wire, reach a client that follows the same rules as they were sent.

#include <string>

#include "fuzz_support.h"
#include "platform/telnet_protocol.h"

using namespace telvo;

namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;

// Replies are IAC, a verb and an option, nothing else; the door agrees
// (WILL, DO) only to the options it speaks.
void CheckReplies(std::string_view replies) {
  if (replies.size() % 3 != 0) fuzz::Finding("a reply was cut short");
  for (std::size_t at = 0; at < replies.size(); at += 3) {
    const auto iac = static_cast<std::uint8_t>(replies[at]);
    const auto verb = static_cast<std::uint8_t>(replies[at + 1]);
    const auto option = static_cast<std::uint8_t>(replies[at + 2]);
    if (iac != telnet::kIac || verb < telnet::kWill) {
      fuzz::Finding("a reply is no negotiation");
    }
    const bool door_will = option == telnet::kBinary ||
                           option == telnet::kEcho ||
                           option == telnet::kSuppressGoAhead;
    const bool caller_may =
        option == telnet::kBinary || option == telnet::kSuppressGoAhead;
    if ((verb == telnet::kWill && !door_will) ||
        (verb == telnet::kDo && !caller_may)) {
      fuzz::Finding("the door agreed to an option it does not speak");
    }
  }
}

// The door's bytes as a client following the door's own rules takes them:
// CR LF becomes CR; so does CR NUL once binary transmission is agreed, as
// the CR then goes out bare. Outside binary mode a CR NUL of the door's is
// sent as CR NUL NUL and arrives as it was.
std::string AsClientTakes(std::string_view bytes, bool binary) {
  std::string out;
  bool after_cr = false;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (after_cr && (byte == kLf || (binary && byte == 0))) {
      after_cr = false;
      continue;
    }
    after_cr = byte == kCr;
    out.push_back(c);
  }
  return out;
}

// Each negotiation received is answered once at most, so two parties that
// answer only changes can never drive each other round and round on their
// own: the door says no more than it was told.
void CheckAnswersOnly(std::string_view wire, std::string_view replies) {
  std::size_t verbs = 0;
  for (char c : wire) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= telnet::kWill && byte <= telnet::kDont) ++verbs;
  }
  if (replies.size() / 3 > verbs) {
    fuzz::Finding("the door said more than it was asked");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the read sizes: each read takes 1 to 16 bytes.
  const std::uint8_t split = data[0];
  const std::string_view wire = fuzz::AsText(data + 1, size - 1);

  TelnetProtocol whole;
  std::string whole_data, whole_replies;
  whole.Receive(wire, whole_data, whole_replies);
  CheckReplies(whole_replies);

  TelnetProtocol pieces;
  std::string piece_data, piece_replies;
  std::size_t step = 0;
  for (std::size_t at = 0; at < wire.size(); ++step) {
    const std::size_t length = 1 + ((split >> (step % 4)) + step) % 16;
    pieces.Receive(wire.substr(at, length), piece_data, piece_replies);
    at += length;
  }
  if (piece_data != whole_data || piece_replies != whole_replies) {
    fuzz::Finding("split reads decoded differently");
  }

  CheckAnswersOnly(wire, whole_replies);

  // The door after its offers and the caller's answers, sending to a client.
  TelnetProtocol door;
  TelnetProtocol client;
  std::string ignored, replies;
  door.Offers();
  door.Receive(wire, ignored, replies);
  CheckReplies(replies);
  CheckAnswersOnly(wire, replies);

  // The same bytes sent by the door reach the client unchanged, telnet line
  // ends aside.
  std::string received, client_replies;
  client.Receive(door.Encode(wire), received, client_replies);
  if (received != AsClientTakes(wire, door.DoorDoes(telnet::kBinary))) {
    fuzz::Finding("the door's bytes did not arrive as sent");
  }
  return 0;
}
