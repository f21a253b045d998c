#pragma once
// How a call ends on a run-time failure or an unreadable drop file: the
// failure is shown to the sysop, logged, and the call ends without writing the
// drop file back. The line is released by the Door on the way out.

#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "framework/door.h"

namespace telvo {

// Big "ERROR!" for failures inside the framework, then the error reporter.
[[noreturn]] void HandleRunTimeError(Door& door, const RunTimeError& error);

// "Error reading " and the path, a beep and a pause: the drop file is too
// short.
[[noreturn]] void HandleUnreadableDropFile(Door& door,
                                           const DropFileTooShort& failure);

// "Configuration error!", the kind of connection the drop file named and the
// kinds the door takes, on the local screen; the call ends with status 0.
[[noreturn]] void HandleUnsupportedCommType(Door& door,
                                            const UnsupportedCommType& failure);

}  // namespace telvo
