#pragma once
// Which line COM1 to COM4 are on this machine, read from TELVO_COM1 ..
// TELVO_COM4: a device path, "stdio", or "fd:N"; unset, COMn is
// /dev/ttyS<n-1>.

#include <functional>
#include <memory>
#include <string>

#include "platform/line.h"

namespace telvo {

// The line for COM<port>, not yet opened; nullptr for port 0 or any port
// outside 1 to 4 (nothing to open). getenv returns "" for an unset variable.
// Throws RunTimeError (kErrBadFileName) when the variable's value is none of
// the accepted forms.
std::unique_ptr<Line> MakeLine(
    int port, const std::function<std::string(const std::string&)>& getenv);

}  // namespace telvo
