#pragma once
// What a caller sees between the start of the call and the first menu: the
// welcome screen with the service's credits, and a notice on how to work the
// menu's highlight bar.

#include "framework/door.h"

namespace telvo {

// TELVOWLC.ANS for an ANSI caller (TELVOWLC.ASC otherwise) from the current
// directory, the credits below it, then a pause for Enter.
void ShowWelcome(Door& door);

// The boxed notice that the highlight bar needs DOORWAY-mode cursor keys and
// that the number or letter of an item always works; then a pause for Enter.
void ShowHighlightBarNotice(Door& door);

}  // namespace telvo
