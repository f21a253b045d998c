#pragma once
// Boards name files the DOS way: in upper case, sometimes with backslashes.
// ResolvePath finds the file that such a name means on a case-sensitive file
// system, so an upper-cased drop-file path still reaches node1/door.sys and a
// file is rewritten under the name it already has.

#include <string>
#include <string_view>

namespace telvo {

// Matches each component of the path against its directory without regard to
// letter case. Where several names match, the exact one wins, otherwise the
// first in byte order. "\" separates directories like "/". A component with no
// match (or in a directory that cannot be listed) is kept as written, so a new
// file is created under the name given. A relative path stays relative and is
// looked up from the current directory.
std::string ResolvePath(std::string_view path);

}  // namespace telvo
