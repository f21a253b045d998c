/*
 * Maps a character set name to CP437, UTF-8 or ASCII by folding it to lower case and searching a
 * fixed alias table in order. Any name not in the table, the empty name included, gets ASCII.
 */
#include "dropfiles/iana_charset.h"

#include <cctype>
#include <string>

namespace telvo {
namespace {

struct Alias {
  std::string_view lower_name;
  CharacterSet set;
};

// Keys are stored already in lower case, so only the argument needs folding. Matching is exact, so
// a name with blanks around it matches nothing and falls to ASCII.
constexpr Alias kAliases[] = {
    {"ibm437", CharacterSet::kCp437},
    {"cp437", CharacterSet::kCp437},
    {"437", CharacterSet::kCp437},
    {"cspc8codepage437", CharacterSet::kCp437},
    {"utf-8", CharacterSet::kUtf8},
    {"utf8", CharacterSet::kUtf8},
    {"csutf8", CharacterSet::kUtf8},
    {"us-ascii", CharacterSet::kAscii},
    {"ascii", CharacterSet::kAscii},
    {"us", CharacterSet::kAscii},
    {"ansi_x3.4-1968", CharacterSet::kAscii},
    {"ansi_x3.4-1986", CharacterSet::kAscii},
    {"iso-ir-6", CharacterSet::kAscii},
    {"iso_646.irv:1991", CharacterSet::kAscii},
    {"iso646-us", CharacterSet::kAscii},
    {"ibm367", CharacterSet::kAscii},
    {"cp367", CharacterSet::kAscii},
    {"csascii", CharacterSet::kAscii},
};

}  // namespace

CharacterSet CharacterSetOfIanaName(std::string_view name) {
  std::string lower;
  for (char c : name) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const Alias& alias : kAliases) {
    if (alias.lower_name == lower) return alias.set;
  }
  return CharacterSet::kAscii;
}

}  // namespace telvo
