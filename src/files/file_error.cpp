/*
 * Throws a RunTimeError for errno err whose detail is path, a colon, and strerror's text.
 */
#include "files/file_error.h"

#include <cstring>

#include "errors/run_time_error.h"

namespace telvo {

void ThrowFileError(int err, const std::string& path) {
  throw RunTimeError(ErrorNumberForErrno(err),
                     path + ": " + std::strerror(err));
}

}  // namespace telvo
