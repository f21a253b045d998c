#pragma once
// Which line COM1 to COM4 are on this machine, read from TELVO_COM1 ..
// TELVO_COM4: a device path, "stdio", "fd:N" or "telnet:N"; unset, COMn is
// /dev/ttyS<n-1>.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/line.h"

namespace telvo {

// The line for COM<port>, not yet opened; nullptr for port 0 or any port
// outside 1 to 4 (nothing to open). getenv returns "" for an unset variable.
// Throws RunTimeError (kErrBadFileName) when the variable's value is none of
// the accepted forms.
std::unique_ptr<Line> MakeLine(
    int port, const std::function<std::string(const std::string&)>& getenv);

// The line for a connection that the board hands down by descriptor, as in a
// DOOR32.SYS: a telnet connection or a plain one (a serial line the board
// opened). A descriptor that is not open stands for standard input and
// output, where boards that write -1 put a door's caller. Not yet opened.
// console_fd is the sysop's terminal (-1 for none): a line on that same
// terminal throws RunTimeError (kErrBadFileName), since the caller's keys
// would then reach the sysop's keyboard.
std::unique_ptr<Line> MakeHandedDownLine(bool telnet, int fd, int console_fd);

}  // namespace telvo

namespace telvo {

// Descriptors that stand for every line TELVO_COM1 to TELVO_COM4 may name
// (stdio, fd:N, telnet:N, and device paths opened with O_PATH, which touches no
// modem line), so the sysop's console can be told apart from any of them before
// the drop file says which port the call uses. The O_PATH descriptors stay
// open for the life of the program.
std::vector<int> PossibleLineDescriptors(
    const std::function<std::string(const std::string&)>& getenv);

}  // namespace telvo
