#pragma once
// The fax actions that the main menu offers before they are built: uploading
// a file (1), dialling and sending the fax (4), the transfer protocol (5), the
// long-distance credits (6) and the sysop's account menu (*). Each of them
// tells the caller so and returns to the menu, which redraws.
//
// When the credits action arrives it must keep the menu's two endings: key 6
// shows the credits line and carries on after 4 seconds, Enter with the bar
// on entry 6 shows the same line and waits for Enter.

#include "framework/door.h"

namespace telvo {

// Clears the screen, says that the service is not available yet, and waits
// for the caller to press Enter.
void ServiceNotAvailable(Door& door);

}  // namespace telvo
