#pragma once
// Which character set the caller's terminal reads. The sysop's word comes
// first (TELVO_CHARSET), then a drop file's; otherwise a terminal that
// answered the ANSI probe is asked once more: it is sent a zero-width
// no-break space, which a UTF-8 terminal does not advance over and a CP437
// terminal shows as three characters, and its cursor position tells which.
// The three characters are wiped again, so neither kind keeps a trace.

#include <cstdint>
#include <optional>

#include "framework/door.h"

namespace telvo {

constexpr std::int64_t kAnswerLimitMillis = 2000;

// Reads what the terminal sends until its cursor report (ESC [ row ; col R)
// is complete or the steady clock reaches the deadline. The column the
// report gave (0 when it carried none), or nothing when no report began: a
// "[" alone counts as a report begun.
std::optional<int> AwaitCursorReport(Line& line, Clock& clock,
                                     std::int64_t deadline);

// The caller's character set, asking the terminal (within the deadline) only
// when nobody said and it answered the ANSI probe; CP437 when nothing tells.
CharacterSet ChooseCharacterSet(Door& door, bool ansi_answered,
                                std::int64_t deadline);

}  // namespace telvo
