#pragma once

namespace telvo {

struct OsVersion {
  int major = 0;
  int minor = 0;
};

// The running system's version (the kernel's release, "6.1.0-..." gives 6 and
// 1). The door refuses to run on a system older than it was built for.
OsVersion SystemVersion();

}  // namespace telvo
