/*
 * Maps the errno of a failed file operation to the door's error number; any errno not listed
 * becomes the device I/O error.
 */
#include "errors/run_time_error.h"

#include <cerrno>

namespace telvo {

std::int16_t ErrorNumberForErrno(int err) {
  switch (err) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskFull;
    case ENAMETOOLONG:
      return kErrBadFileName;
    case EISDIR:
      return kErrPathFileAccess;
    default:
      return kErrDeviceIo;
  }
}

}  // namespace telvo
