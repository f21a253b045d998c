#pragma once
// Holding the screen until the caller is ready: one key to go on, or, after
// each page of a long file, one key to go on or "E" to stop. Both prompts sit
// on row 23, the last row of the work area.

#include "framework/door.h"

namespace telvo {

// Waits for one key from either keyboard (Enter, an arrow or a printable
// character) under "Press <ENTER> to Continue"; the key is left in InputText.
void PauseForEnter(Door& door);

// The page prompt: like PauseForEnter, with "or <E> to Exit". The caller tests
// whether InputText, upper-cased, is "E".
void MorePrompt(Door& door);

}  // namespace telvo
