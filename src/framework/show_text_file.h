#pragma once
// Shows a text file to the caller and on the sysop's screen: a plain text file
// page by page with a prompt after each 21 lines, or an ANSI screen file in one
// piece.

#include <cstdint>
#include <string>

#include "framework/door.h"

namespace telvo {

// fileName is trimmed of blanks, and the trimmed name is written back. A file
// that cannot be read gives "File not found!" and a 2-second wait, and no
// pause. mode 1 clears the screen first; any other mode starts at the top-left
// corner without clearing. pauseAtEnd 1 waits for a key after the file.
void ShowTextFile(Door& door, std::string& fileName, std::int16_t pauseAtEnd,
                  std::int16_t mode);

}  // namespace telvo
