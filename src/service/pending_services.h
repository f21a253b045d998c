#pragma once
// A fax action that the main menu offers before it is built: uploading a file
// (1). It tells the caller so and returns to the menu, which redraws.

#include "framework/door.h"

namespace telvo {

// Clears the screen, says that the service is not available yet, and waits
// for the caller to press Enter.
void ServiceNotAvailable(Door& door);

}  // namespace telvo
