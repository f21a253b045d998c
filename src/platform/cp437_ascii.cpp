#include "platform/cp437_ascii.h"

#include <iconv.h>
#include <locale.h>

#include <array>
#include <string>

#include "platform/cp437.h"

namespace telvo {
namespace {

// Box drawing and block elements have a shape, not a letter, so their
// look-alikes follow the shape: a line, a crossing or corner, or a solid.
char BoxLookAlike(char32_t cp) {
  switch (cp) {
    case 0x2500:  // ─
    case 0x2550:  // ═
      return '-';
    case 0x2502:  // │
    case 0x2551:  // ║
      return '|';
    case 0x25A0:  // ■
      return '#';
    default:
      break;
  }
  if (cp >= 0x2500 && cp <= 0x257F) return '+';
  if (cp >= 0x2580 && cp <= 0x259F) return '#';
  return 0;
}

// The C library's transliteration, in one locale: the one letter it gives,
// or 0 when it gives none or several (which would shift the screen).
char Transliterated(iconv_t to_ascii, locale_t locale, std::uint8_t byte) {
  std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
  char out[8] = {};
  char* in_at = utf8.data();
  std::size_t in_left = utf8.size();
  char* out_at = out;
  std::size_t out_left = sizeof out;
  const locale_t previous = uselocale(locale);
  iconv(to_ascii, nullptr, nullptr, nullptr, nullptr);
  const std::size_t result =
      iconv(to_ascii, &in_at, &in_left, &out_at, &out_left);
  uselocale(previous);
  const std::size_t produced = sizeof out - out_left;
  if (result == static_cast<std::size_t>(-1) || in_left != 0 || produced != 1 ||
      out[0] == '?' || out[0] < 32 || out[0] > 126) {
    return 0;
  }
  return out[0];
}

using AsciiTable = std::array<char, 128>;

// Built once from the C library's transliteration. Its tables differ by
// locale: C.UTF-8 knows accented Latin letters, the plain C locale Greek
// ones, so each is asked in turn.
AsciiTable BuildTable() {
  AsciiTable table{};
  iconv_t to_ascii = iconv_open("ASCII//TRANSLIT", "UTF-8");
  locale_t locales[2] = {newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr),
                         newlocale(LC_CTYPE_MASK, "C", nullptr)};
  for (int byte = 128; byte < 256; ++byte) {
    const char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    char ascii = BoxLookAlike(cp);
    for (locale_t locale : locales) {
      if (ascii != 0 || to_ascii == reinterpret_cast<iconv_t>(-1) ||
          locale == nullptr) {
        continue;
      }
      ascii = Transliterated(to_ascii, locale, static_cast<std::uint8_t>(byte));
    }
    table[byte - 128] = ascii != 0 ? ascii : '?';
  }
  for (locale_t locale : locales) {
    if (locale != nullptr) freelocale(locale);
  }
  if (to_ascii != reinterpret_cast<iconv_t>(-1)) iconv_close(to_ascii);
  return table;
}

}  // namespace

char Cp437ToAscii(std::uint8_t byte) {
  if (byte < 128) return static_cast<char>(byte);
  static const AsciiTable table = BuildTable();
  return table[byte - 128];
}

}  // namespace telvo
