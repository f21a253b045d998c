#pragma once
// PCBOARD.DAT, PCBoard's own text configuration, where both PCBoard families
// learn where the board keeps its user file (line 29) and its caller log
// (line 30). The door reads it, never writes it.

#include <functional>
#include <string>
#include <string_view>

namespace telvo {

// Looks up an environment variable; "" when it is unset.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;

struct PcboardDat {
  std::string UsersPath;    // line 29, as written
  std::string CallersPath;  // line 30, as written
};

// Where PCBOARD.DAT is: the PCBDAT variable when it is set and not empty,
// otherwise the PCBOARD.SYS path (trimmed) with its extension's three letters
// turned into DAT.
std::string PcboardDatPath(std::string_view pcboard_sys_path,
                           const EnvironmentLookup& getenv);

// Reads lines 29 and 30 of the PCBOARD.DAT at path (found without regard to
// letter case). A file of fewer than 90 lines is not one PCBoard wrote:
// RunTimeError Input Past End; a missing file gives the errno's number.
PcboardDat ReadPcboardDat(const std::string& path);

// The file that a path from PCBOARD.DAT means on this system: letter case and
// backslashes as ResolvePath takes them, and trailing blanks dropped, since
// DOS ignores them in a file name and a board's lines may carry some.
std::string BoardFilePath(std::string_view path);

}  // namespace telvo
