#pragma once
// The sysop's status rows (24 and 25 of the local screen): who is on, the time
// used and left, a few caller statistics, or instead the legend of the sysop's
// hotkeys. The caller never sees any of it. Both rows are painted as glyphs at
// fixed places, so nothing in a caller's name can act as a control there.

#include <cstdint>

#include "platform/console.h"
#include "screen/display.h"

namespace telvo {

// Status-line modes: a full repaint, or only the time figures.
inline constexpr std::int16_t kStatusRepaint = 1;
inline constexpr std::int16_t kStatusTimesOnly = 2;

// Recomputes the time figures (always) and, while the local display is on,
// paints the status rows: only the time figures when mode is 2, everything
// otherwise. Sets mode to 1 when the help bar had to be taken down first.
void ShowStatusLine(Display& display, std::int16_t& mode);

// Shows the sysop's hotkey legend over the status rows, or takes it down and
// repaints the status line.
void ToggleSysopHelp(Display& display);

// Blanks rows 24 and 25 in black on grey, the status area's ground colour.
void BlankStatusRows(Console& console);

}  // namespace telvo
