#pragma once
// Code page 437, the PC's character set, as the sysop's UTF-8 terminal shows
// it. Every byte is a glyph here, the controls included (1 is a smiley, 24 to
// 27 are arrows), because that is what a PC screen shows for them.

#include <cstdint>
#include <string>
#include <string_view>

namespace telvo {

// The Unicode character a PC shows for the byte; 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// Appends the UTF-8 form of the byte's character.
void AppendCp437AsUtf8(std::string& out, std::uint8_t byte);
std::string Cp437ToUtf8(std::string_view bytes);

// The byte whose character this is, or -1 when code page 437 has none.
// A blank is 32, not 0.
int UnicodeToCp437(char32_t code_point);

}  // namespace telvo
