// Anything a caller's line can carry, read through GetInput at a prompt of a
// chosen length until the caller has nothing more to say. Whatever the bytes,
// what the caller sees echoed is printable text (and the door's own cursor
// work: backspaces, line ends, escape sequences), and the input text holds
// only printable characters and stays within the prompt's length. The
// cursor-key words and the time-out are the door's own answers, not typing.

#include <string>
#include <string_view>

#include "errors/door_end.h"
#include "framework/get_input.h"
#include "fuzz_support.h"
#include "testing/test_door.h"

using namespace telvo;

namespace {

// How long a prompt waits here for a caller who has stopped typing.
constexpr std::int32_t kTimeoutSeconds = 3;

// DEL counts: the door takes it as a character typed, echoes it and keeps it
// (terminals show nothing for it).
bool IsPrintable(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte >= 32 && byte <= 127;
}

// The echo with the door's escape sequences (ESC [ parameters final) taken
// out must hold printable text, backspaces and line ends only.
void CheckEcho(std::string_view sent) {
  for (std::size_t at = 0; at < sent.size(); ++at) {
    const char c = sent[at];
    if (c == '\x1b' && at + 1 < sent.size() && sent[at + 1] == '[') {
      at += 2;
      while (at < sent.size() && static_cast<std::uint8_t>(sent[at]) < 0x40) {
        ++at;
      }
      continue;
    }
    if (IsPrintable(c) || c == '\b' || c == '\r' || c == '\n') continue;
    std::fprintf(stderr, "byte %u at %zu of the echo\n",
                 static_cast<unsigned>(static_cast<std::uint8_t>(c)), at);
    fuzz::Finding("the echo carried a byte that is no text");
  }
}

bool IsDoorsWord(std::string_view text) {
  return text == kInputUp || text == kInputDown || text == kInputLeft ||
         text == kInputRight || text == kInputTimedOut;
}

void CheckInput(std::string_view text, std::int16_t max_len) {
  if (IsDoorsWord(text)) return;
  for (char c : text) {
    if (!IsPrintable(c)) fuzz::Finding("the input text holds a non-printable");
  }
  if (max_len > 0 && text.size() > static_cast<std::size_t>(max_len)) {
    fuzz::Finding("the input text is longer than the prompt allows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  // First byte: the prompt's length (0, no limit, to 80); second: whether
  // the caller has ANSI; the rest is the caller's bytes.
  const auto max_len = static_cast<std::int16_t>(data[0] % 81);
  const bool ansi = (data[1] & 1) != 0;
  const std::string_view typed = fuzz::AsText(data + 2, size - 2);

  testing::TestDoor test;
  RecordingLine& line = test.GoRemoteAnsi();
  test.door.caller.HasAnsi = ansi ? -1 : 0;
  test.door.caller.ColorOn = ansi ? -1 : 0;
  line.Queue(typed);

  // Each prompt reads up to its end; one more finds the line quiet and times
  // out. More prompts than bytes can only mean a read that took nothing.
  for (std::size_t prompt = 0; prompt <= typed.size() + 1; ++prompt) {
    line.ClearSent();
    try {
      GetInput(test.door, max_len, kTimeoutSeconds, 14, 0);
    } catch (const DoorEnd&) {
      fuzz::Finding("a caller's typing ended the call");
    }
    CheckEcho(line.sent());
    CheckInput(test.door.display.InputText, max_len);
    if (test.door.display.InputText == kInputTimedOut) return 0;
  }
  fuzz::Finding("prompts went on after the caller stopped typing");
}
