#pragma once
// Removing a file of the node directory once the door is done with it.

#include <string>

namespace telvo {

// Removes the file at path; a file that is gone already is no failure. Any
// other failure throws RunTimeError with the errno's error number.
void RemoveFile(const std::string& path);

}  // namespace telvo
