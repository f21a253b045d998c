#pragma once
// The character set of the caller's terminal. The door's texts and files are
// code page 437 throughout; only the caller's line turns them into what the
// terminal on the other end reads.

#include <optional>
#include <string_view>

namespace telvo {

enum class CharacterSet {
  kUnknown,  // not decided yet, or a local call with no line
  kCp437,    // a PC terminal: bytes go as they are
  kUtf8,     // today's terminals
  kAscii,    // 7 bits only: look-alikes for boxes and accented letters
};

// "cp437", "utf-8" (or "utf8") and "ascii", in any letter case, as a sysop
// writes them in TELVO_CHARSET; nothing for any other text.
std::optional<CharacterSet> CharacterSetNamed(std::string_view name);

// The name a sysop sees on the status line: "CP437", "UTF-8", "ASCII"; empty
// for kUnknown.
std::string_view CharacterSetLabel(CharacterSet set);

}  // namespace telvo
