#pragma once
// The fax actions that the main menu offers before they are built: uploading
// a file (1) and dialling and sending the fax (4). Each of them tells the
// caller so and returns to the menu, which redraws.

#include "framework/door.h"

namespace telvo {

// Clears the screen, says that the service is not available yet, and waits
// for the caller to press Enter.
void ServiceNotAvailable(Door& door);

}  // namespace telvo
