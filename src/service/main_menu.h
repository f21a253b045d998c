#pragma once
// The fax service's main menu: a box of eight items with a highlight bar that
// the caller moves with the cursor keys, or an item's own key. It redraws
// after every action and runs until the caller leaves.

#include "service/main_program.h"

namespace telvo {

// Where the menu goes after one choice: a full redraw, or only a new prompt
// (after a bar move, which repaints just the two items it touched).
enum class MenuNext { kDraw, kPrompt };

// The eight menu lines; item 1 names the configured file type.
void FillMenuItems(FaxService& service);

// Clears the screen and draws the box with the bar back on item 1.
void DrawMenu(FaxService& service);

// Asks for one choice and carries it out. Leaving the door does not return.
MenuNext PromptMenu(FaxService& service);

// Draw, then prompt, until the caller returns to the board or logs off.
[[noreturn]] void MainMenu(FaxService& service);

}  // namespace telvo
