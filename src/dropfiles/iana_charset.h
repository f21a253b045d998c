#pragma once
// Character sets named the way today's boards name them: by their IANA name
// or one of its registered aliases, in any letter case.

#include <string_view>

#include "platform/character_set.h"

namespace telvo {

// CP437, UTF-8 or ASCII for their names and aliases (IBM437, CP437, 437,
// UTF-8, US-ASCII, ANSI_X3.4-1968, ...). Any other name, however common, is
// ASCII: the door cannot tell what an unknown terminal makes of box
// characters, and "+-|" read the same on every one.
CharacterSet CharacterSetOfIanaName(std::string_view name);

}  // namespace telvo
