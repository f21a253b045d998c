#include "lowlevel/os_version.h"

#include <sys/utsname.h>

#include <cstdio>

namespace telvo {

OsVersion SystemVersion() {
  OsVersion version;
  utsname names{};
  if (uname(&names) == 0) {
    std::sscanf(names.release, "%d.%d", &version.major, &version.minor);
  }
  // An answer of 0 means the oldest possible system, as a first release would.
  if (version.major < 1) version.major = 1;
  return version;
}

}  // namespace telvo
