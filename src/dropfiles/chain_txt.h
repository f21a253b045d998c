#pragma once
// CHAIN.TXT, a drop file of one item per line that the door reads but never
// writes back.

#include "dropfiles/caller_info.h"

namespace telvo {

// Reads the CHAIN.TXT at caller.DropFilePath and sets DropFileType to
// CHAIN.TXT. Throws RunTimeError for a missing file or a number out of its
// field's range; any length is accepted and missing lines read as empty.
void GetChainTxt(CallerInfo& caller);

}  // namespace telvo
