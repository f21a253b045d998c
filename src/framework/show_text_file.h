#pragma once
// Shows a text file to the caller and on the sysop's screen: a plain text file
// page by page with a prompt after each 21 lines, or an ANSI screen file in one
// piece.

#include <string>

#include "framework/door.h"

namespace telvo {

struct ShowTextOptions {
  // Clear the screen first; otherwise start at the top-left corner over what
  // is there.
  bool clear_first = false;
  // Wait for a key after the file.
  bool pause_at_end = false;
};

// file_name is trimmed of blanks, and the trimmed name is written back. A file
// that cannot be read gives "File not found!" and a 2-second wait, and no
// pause.
void ShowTextFile(Door& door, std::string& file_name,
                  const ShowTextOptions& options);

}  // namespace telvo
