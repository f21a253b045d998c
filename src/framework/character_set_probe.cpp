#include "framework/character_set_probe.h"

#include <poll.h>

namespace telvo {
namespace {

// The cursor goes to column 1 first, so the answer's column tells the
// advance directly.
constexpr std::string_view kProbe = "\r\xEF\xBB\xBF\x1b[6n";
// Over whatever the probe left (at most three cells), back to column 1.
constexpr std::string_view kWipe = "\r   \r";
// A CP437 (or any 8-bit) terminal moves three columns; a UTF-8 one none, or
// one or two where it shows a stand-in for a character it does not know.
constexpr int kEightBitColumn = 4;

CharacterSet ProbeTerminal(Line& line, Clock& clock, std::int64_t deadline) {
  line.Send(kProbe);
  const std::optional<int> column = AwaitCursorReport(line, clock, deadline);
  if (column) line.Flush();
  // Also after a UTF-8 answer: some terminals keep the invisible character
  // in a cell of its own, where it may show once the text around it changes.
  line.Send(kWipe);
  if (column && *column >= 1 && *column < kEightBitColumn) {
    return CharacterSet::kUtf8;
  }
  return CharacterSet::kCp437;
}

}  // namespace

std::optional<int> AwaitCursorReport(Line& line, Clock& clock,
                                     std::int64_t deadline) {
  bool bracket = false;
  bool after_semicolon = false;
  int column = 0;
  for (;;) {
    while (line.DataReady()) {
      const std::uint8_t byte = line.GetByte();
      if (!bracket) {
        bracket = byte == '[';
      } else if (byte == 'R') {
        return column;
      } else if (byte == ';') {
        after_semicolon = true;
      } else if (after_semicolon && byte >= '0' && byte <= '9' &&
                 column < 1000) {
        column = column * 10 + (byte - '0');
      }
    }
    const std::int64_t left = deadline - clock.SteadyMillis();
    if (left <= 0 || line.NoCarrier()) break;
    pollfd input{line.InputFd(), POLLIN, 0};
    if (input.fd < 0) break;
    clock.Wait({&input, 1}, Clock::Millis(left));
  }
  if (!bracket) return std::nullopt;
  return 0;
}

CharacterSet ChooseCharacterSet(Door& door, bool ansi_answered,
                                std::int64_t deadline) {
  if (std::optional<CharacterSet> named =
          CharacterSetNamed(door.platform.getenv("TELVO_CHARSET"))) {
    return *named;
  }
  if (door.caller.Charset != CharacterSet::kUnknown) {
    return door.caller.Charset;
  }
  if (!ansi_answered || !door.line()) return CharacterSet::kCp437;
  return ProbeTerminal(*door.line(), door.clock(), deadline);
}

}  // namespace telvo
