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

bool FileExists(std::string_view name) {
  name = BeforeNul(name);
  if (name.empty()) return false;
  return Exists(ResolvePath(name));
}

bool FileIsReadable(std::string_view name) {
  return IsReadableFile(ResolvePath(BeforeNul(name)));
}

}  // namespace telvo
