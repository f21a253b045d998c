#include "lowlevel/file_tests.h"

#include <string>

#include "files/file_status.h"
#include "files/paths.h"

namespace telvo {
namespace {

// Callers that build DOS-style names append a NUL terminator; the name is what
// comes before it.
std::string_view BeforeNul(std::string_view name) {
  return name.substr(0, name.find('\0'));
}

}  // namespace

std::int16_t FileMissing(std::string_view name) {
  name = BeforeNul(name);
  if (name.empty()) return -1;
  return Exists(ResolvePath(name)) ? 0 : -1;
}

std::int16_t FileReadable(std::string_view name) {
  return IsReadableFile(ResolvePath(BeforeNul(name))) ? -1 : 0;
}

}  // namespace telvo
