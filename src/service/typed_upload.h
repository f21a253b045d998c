#pragma once
// The upload that needs no transfer program: the caller types or pastes the
// text into the door, which keeps it under the upload name. For callers whose
// client speaks no file-transfer protocol (ssh, web terminals, plain telnet).

#include <string>

#include "framework/door.h"

namespace telvo {

// Tells the caller how to send the text and its limits, takes it from the
// caller's line (and the sysop's keyboard) while the call's limits keep
// running, and writes it whole under file_name with CR LF line ends, or not
// at all when it is abandoned, too long or empty, or the call ends first.
// The caller is told the outcome and the pages the file will take.
void UploadTypedText(Door& door, const std::string& file_name);

}  // namespace telvo
