#include "platform/key_decoder.h"

#include <utility>

#include "platform/cp437.h"

namespace telvo {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Parameter bytes kept for one sequence; longer ones are garbage and dropped.
constexpr std::size_t kMaxSequenceBytes = 16;

struct KnownSequence {
  std::string_view after_esc;
  std::uint8_t scan_code;
};

constexpr KnownSequence kSequences[] = {
    {"[A", 72},   {"[B", 80},   {"[C", 77},   {"[D", 75},   // arrows
    {"OA", 72},   {"OB", 80},   {"OC", 77},   {"OD", 75},   // arrows
    {"[H", 71},   {"[1~", 71},  {"OH", 71},                 // Home
    {"[2~", 82},  {"[3~", 83},  {"[5~", 73},  {"[6~", 81},  // Ins Del PgUp PgDn
    {"OR", 61},   {"OS", 62},   {"[13~", 61}, {"[14~", 62},  // F3 F4
    {"[15~", 63}, {"[18~", 65}, {"[19~", 66}, {"[20~", 67},  // F5 F7 F8 F9
    {"[21~", 68},                                            // F10
};

constexpr std::uint8_t kAltX = 45;
constexpr std::uint8_t kAltN = 49;

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms) {
  // Bytes that come after the wait has run out do not belong to the held ESC.
  ExpireIfDue(now_ms);
  for (char c : bytes) Take(static_cast<std::uint8_t>(c));
  // Each piece of a sequence shows that the rest is on its way.
  deadline_ = sequence_.empty() ? -1 : now_ms + kEscapeWaitMillis;
}

std::string KeyDecoder::NextKey(std::int64_t now_ms) {
  ExpireIfDue(now_ms);
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::ExpireIfDue(std::int64_t now_ms) {
  if (sequence_.empty() || now_ms < deadline_) return;
  // Esc was pressed on its own; whatever followed it is ordinary typing.
  std::string rest = sequence_.substr(1);
  const bool overflow = sequence_overflow_;
  sequence_.clear();
  deadline_ = -1;
  keys_.emplace_back(1, static_cast<char>(kEsc));
  if (!overflow) {
    for (char c : rest) Take(static_cast<std::uint8_t>(c));
  }
}

void KeyDecoder::Extended(std::uint8_t scan_code) {
  keys_.push_back(std::string{'\0', static_cast<char>(scan_code)});
}

void KeyDecoder::Take(std::uint8_t byte) {
  if (!sequence_.empty()) {
    TakeInSequence(byte);
    return;
  }
  if (utf8_missing_ > 0 || byte >= 0x80) {
    TakeUtf8(byte);
    return;
  }
  switch (byte) {
    case kEsc:
      sequence_.assign(1, static_cast<char>(kEsc));
      sequence_overflow_ = false;
      return;
    case 0x7F:
    case 0x08:
      keys_.emplace_back(1, '\b');
      return;
    case 0x00:
      // A lone NUL would read as the start of an extended key.
      return;
    default:
      keys_.emplace_back(1, static_cast<char>(byte));
      return;
  }
}

void KeyDecoder::TakeInSequence(std::uint8_t byte) {
  if (sequence_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      sequence_ += static_cast<char>(byte);
      return;
    }
    sequence_.clear();
    if (byte == 'x' || byte == 'X') {
      Extended(kAltX);
    } else if (byte == 'n' || byte == 'N') {
      Extended(kAltN);
    } else {
      // Esc, and the byte after it is a key of its own.
      keys_.emplace_back(1, static_cast<char>(kEsc));
      Take(byte);
    }
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {
    if (sequence_.size() < kMaxSequenceBytes) {
      sequence_ += static_cast<char>(byte);
    } else {
      sequence_overflow_ = true;
    }
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    FinishSequence(byte);
    return;
  }
  // A control (or another ESC) inside a sequence: the broken sequence is
  // dropped and the byte counts as typed.
  sequence_.clear();
  Take(byte);
}

void KeyDecoder::FinishSequence(std::uint8_t final_byte) {
  std::string after_esc = sequence_.substr(1);
  after_esc += static_cast<char>(final_byte);
  const bool overflow = sequence_overflow_;
  sequence_.clear();
  if (overflow) return;
  for (const KnownSequence& known : kSequences) {
    if (known.after_esc == after_esc) {
      Extended(known.scan_code);
      return;
    }
  }
  // Keys the door has no use for (F1, End, modified arrows ...) are dropped.
}

void KeyDecoder::TakeUtf8(std::uint8_t byte) {
  if (utf8_missing_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8_ += static_cast<char>(byte);
      if (--utf8_missing_ > 0) return;
      // Decode the complete character and type its code page 437 byte.
      char32_t cp = static_cast<std::uint8_t>(utf8_[0]);
      cp &= utf8_.size() == 2 ? 0x1F : utf8_.size() == 3 ? 0x0F : 0x07;
      for (std::size_t i = 1; i < utf8_.size(); ++i) {
        cp = (cp << 6) | (static_cast<std::uint8_t>(utf8_[i]) & 0x3F);
      }
      utf8_.clear();
      const int byte437 = UnicodeToCp437(cp);
      // Only letters and signs above ASCII: an arrow glyph typed as text must
      // not turn into a control key.
      if (byte437 >= 0x80) keys_.emplace_back(1, static_cast<char>(byte437));
      return;
    }
    // The character broke off; the new byte stands on its own.
    utf8_.clear();
    utf8_missing_ = 0;
    Take(byte);
    return;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_missing_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_missing_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_missing_ = 3;
  } else {
    return;  // not UTF-8: dropped
  }
  utf8_.assign(1, static_cast<char>(byte));
}

}  // namespace telvo
