#pragma once
// The last resort for a run-time failure: tell the sysop on the local screen,
// log the failure to HINGEX.ERR and end the call. Nothing goes to the caller
// and the drop file is not written back.

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/display.h"

namespace telvo {

// The message shown for an error number ("Undefined error" for unknown ones).
std::string_view ErrorMessage(std::int16_t number);

// Shows, logs and ends the call (throws DoorEnd with status 0). `detail` says
// in words what failed (a file and the system's reason); it is shown to the
// sysop under the message, never logged or sent.
[[noreturn]] void ReportError(Display& display, std::int16_t number,
                              std::int16_t location,
                              std::string_view detail = {});

}  // namespace telvo
