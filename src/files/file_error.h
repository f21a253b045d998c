#pragma once
// How a failed system call on a node file becomes the door's run-time error:
// the error number that the errno stands for, and a detail naming the file
// and the system's reason, which the error reporter shows the sysop.

#include <string>

namespace telvo {

[[noreturn]] void ThrowFileError(int err, const std::string& path);

}  // namespace telvo
