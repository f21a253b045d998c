#pragma once
// The sysop's hotkeys: keys of the local keyboard that act on the call while
// the door waits for input (minutes, security level, the board's flags, the
// local screen, chat, shell, dumping the caller back to the board). GetInput
// offers every local key here, so they work at every prompt, inside a chat
// too. Keys never come from the caller's line: only the local console's.

#include <cstdint>

#include "framework/door.h"
#include "platform/console.h"

namespace telvo {

// Codes of the local keys as KeyCode gives them: an extended key is its PC
// scan code x 256, an ordinary character its own code.
namespace sysop_key {
inline constexpr std::int16_t kEsc = 27;
inline constexpr std::int16_t kF3 = 61 * 256;
inline constexpr std::int16_t kF4 = 62 * 256;
inline constexpr std::int16_t kF5 = 63 * 256;
inline constexpr std::int16_t kF7 = 65 * 256;
inline constexpr std::int16_t kF8 = 66 * 256;
inline constexpr std::int16_t kF9 = 67 * 256;
inline constexpr std::int16_t kF10 = 68 * 256;
inline constexpr std::int16_t kHome = 71 * 256;
inline constexpr std::int16_t kUp = 72 * 256;
inline constexpr std::int16_t kPageUp = 73 * 256;
inline constexpr std::int16_t kLeft = 75 * 256;
inline constexpr std::int16_t kRight = 77 * 256;
inline constexpr std::int16_t kDown = 80 * 256;
inline constexpr std::int16_t kPageDown = 81 * 256;
inline constexpr std::int16_t kInsert = 82 * 256;
inline constexpr std::int16_t kDelete = 83 * 256;
inline constexpr std::int16_t kAltX = 45 * 256;
inline constexpr std::int16_t kAltN = 49 * 256;
}  // namespace sysop_key

// Acts on one local key. Returns true when the input must end now with
// InputText holding ESC (the sysop ending a chat); false for every other key,
// those that match no hotkey included. F8 ends the call (throws DoorEnd).
bool OfferSysopKey(Door& door, std::int16_t code);

// The local display switched on or off, as F9 does it. Off blanks the whole
// local screen and hides it from the sysop's terminal; the caller's output
// carries on. On shows the terminal again with a fresh status line; what was
// on the screen before is not restored.
void SetLocalDisplay(Door& door, bool on);

// Blanks all 25 rows of the local screen, the status rows included, in light
// grey on black, and puts the cursor home.
void BlankLocalScreen(Console& console);

}  // namespace telvo
