/*
 * Turns the program's arguments into the one upper-cased text the door works with, then takes the
 * configuration path and the optional interrupt line from that text. InterruptLine expects the
 * text that ArgumentText made.
 */
#include "framework/command_line.h"

#include <utility>

#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "lowlevel/letter_case.h"

namespace telvo {

std::string ArgumentText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  text = UpperCase(std::move(text));
  // An empty or all-blank text makes find_first_not_of return npos, and min limits it to the size,
  // so substr gives an empty text instead of throwing.
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

std::string ConfigurationPath(const std::string& arguments) {
  return Trim(arguments.substr(0, arguments.find(' ')));
}

bool InterruptLine(const std::string& arguments, const Environment& getenv,
                   std::int16_t& irq) {
  const std::size_t slash = arguments.find('/');
  if (slash == std::string::npos) return false;
  if (arguments.find("%IRQ%") != std::string::npos) {
    irq = ToInt16(getenv("IRQ"));
  } else {
    // Only the one character after the slash is read, so "/12" gives 1.
    irq = ToInt16(arguments.substr(slash + 1, 1));
  }
  return true;
}

}  // namespace telvo
