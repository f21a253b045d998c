#include "dropfiles/iana_charset.h"

#include <gtest/gtest.h>

namespace telvo {
namespace {

TEST(IanaCharset, NamesAndAliasesInAnyCaseUnknownNamesAreAscii) {
  const struct {
    const char* name;
    CharacterSet set;
  } cases[] = {
      {"IBM437", CharacterSet::kCp437},
      {"cp437", CharacterSet::kCp437},
      {"UTF-8", CharacterSet::kUtf8},
      {"utf8", CharacterSet::kUtf8},
      {"US-ASCII", CharacterSet::kAscii},
      {"ANSI_X3.4-1968", CharacterSet::kAscii},
      // Sets the door does not speak: never CP437, whose boxes would be
      // garbage on them.
      {"ISO-8859-1", CharacterSet::kAscii},
      {"KOI8-R", CharacterSet::kAscii},
      {"windows-1252", CharacterSet::kAscii},
      {"", CharacterSet::kAscii},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharacterSetOfIanaName(c.name), c.set) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace telvo
