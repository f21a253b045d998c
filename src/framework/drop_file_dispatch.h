#pragma once
// The one place that knows which reader and writer serve which drop-file
// family: start-up reads through it, the call's end writes back through it.

#include "dropfiles/caller_info.h"
#include "framework/door.h"
#include "platform/clock.h"

namespace telvo {

// Fills the caller record from the drop file of a known family. Failures go to
// the error reporter (or show "Error reading ..." for a file too short).
void ReadDropFile(Door& door, DropFileType family, const LocalTime& now);

// Writes the caller record back for the board. Returns false when no drop file
// was read at start-up, so there is nothing to write back to.
bool WriteDropFileBack(Door& door);

}  // namespace telvo
