// Bytes from the sysop's terminal in pieces at chosen moments. Every key the
// decoder gives must be one the door knows how to take: a single character
// other than NUL, or NUL and one of the scan codes of the keys it maps. And a
// sequence that arrives in pieces within the wait must decode as it would in
// one piece.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

using namespace telvo;

namespace {

constexpr std::array<std::uint8_t, 18> kScanCodes = {
    72, 80, 77, 75, 71, 82, 83, 73, 81, 61, 62, 63, 65, 66, 67, 68, 45, 49};

void CheckKey(const std::string& key) {
  if (key.size() == 1 && key[0] != '\0') return;
  if (key.size() == 2 && key[0] == '\0' &&
      std::find(kScanCodes.begin(), kScanCodes.end(),
                static_cast<std::uint8_t>(key[1])) != kScanCodes.end()) {
    return;
  }
  fuzz::Finding("the decoder gave a key the door cannot take");
}

void Drain(KeyDecoder& decoder, std::int64_t now,
           std::vector<std::string>& keys) {
  for (std::string key = decoder.NextKey(now); !key.empty();
       key = decoder.NextKey(now)) {
    CheckKey(key);
    keys.push_back(std::move(key));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Each piece is one control byte (low four bits: the piece's length; high
  // four: the gap before it, in steps of 3 ms, where 15 means 60 ms, longer
  // than the wait for the rest of a sequence) and the bytes of the piece.
  KeyDecoder pieces;
  std::vector<std::string> keys;
  std::string all;
  bool every_gap_within_wait = true;
  std::int64_t now = 1000;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const int gap = control >> 4;
    now += gap == 15 ? 60 : gap * 3;
    if (gap == 15) every_gap_within_wait = false;
    const std::size_t length = std::min<std::size_t>(control & 0x0F, size - at);
    const std::string_view piece = fuzz::AsText(data + at, length);
    at += length;
    all += piece;
    pieces.Feed(piece, now);
    const std::int64_t deadline = pieces.PendingDeadline();
    if (deadline != -1 && deadline <= now) {
      fuzz::Finding("a held sequence is already due when it is taken");
    }
    Drain(pieces, now, keys);
  }
  now += 1000;
  Drain(pieces, now, keys);
  if (pieces.PendingDeadline() != -1 || pieces.HasKey()) {
    fuzz::Finding("a key was held past the end of every wait");
  }

  if (every_gap_within_wait) {
    KeyDecoder whole;
    std::vector<std::string> whole_keys;
    whole.Feed(all, 1000);
    Drain(whole, 1000, whole_keys);
    Drain(whole, 1000 + 1000, whole_keys);
    if (whole_keys != keys) {
      fuzz::Finding("keys that arrived in pieces decoded differently");
    }
  }
  return 0;
}
