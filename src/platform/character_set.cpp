/*
 * Lower-cases a sysop's name to match it to a set, and gives each decided set back its status-line
 * label.
 */
#include "platform/character_set.h"

#include <cctype>
#include <string>

namespace telvo {

std::optional<CharacterSet> CharacterSetNamed(std::string_view name) {
  std::string lower;
  for (char c : name) {
    // The byte goes to tolower as unsigned char, since a negative char value is undefined there.
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (lower == "cp437") return CharacterSet::kCp437;
  if (lower == "utf-8" || lower == "utf8") return CharacterSet::kUtf8;
  if (lower == "ascii") return CharacterSet::kAscii;
  return std::nullopt;
}

std::string_view CharacterSetLabel(CharacterSet set) {
  switch (set) {
    case CharacterSet::kCp437:
      return "CP437";
    case CharacterSet::kUtf8:
      return "UTF-8";
    case CharacterSet::kAscii:
      return "ASCII";
    case CharacterSet::kUnknown:
      break;
  }
  return "";
}

}  // namespace telvo
