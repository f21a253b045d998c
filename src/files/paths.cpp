#include "files/paths.h"

#include <dirent.h>

#include <memory>

namespace telvo {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// ASCII folding only: names are bytes, and anything beyond ASCII has no case
// that a DOS board would have changed.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// The entry of dir that name means: the exact name if present, else the first
// case-insensitive match in byte order, else name itself.
std::string MatchInDirectory(const std::string& dir, std::string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
  if (!listing) return std::string(name);
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(listing.get())) {
    std::string_view candidate(entry->d_name);
    if (candidate == name) return std::string(name);
    if (SameIgnoringCase(candidate, name) && (!found || candidate < best)) {
      best = candidate;
      found = true;
    }
  }
  return found ? best : std::string(name);
}

}  // namespace

std::string ResolvePath(std::string_view path) {
  std::string result;
  const bool absolute = !path.empty() && IsSeparator(path.front());
  if (absolute) result = "/";
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string_view component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;  // doubled or trailing separator
    std::string dir = result.empty() ? "." : result;
    if (!result.empty() && result.back() != '/') result += '/';
    if (component == "." || component == "..") {
      result += component;
    } else {
      result += MatchInDirectory(dir, component);
    }
  }
  return result;
}

}  // namespace telvo
