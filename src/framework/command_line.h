#pragma once
// The door's command line: the configuration file, and optionally "/" with the
// interrupt line of the port ("/%IRQ%" takes it from the IRQ variable).

#include <cstdint>
#include <string>

#include "framework/door.h"

namespace telvo {

// The arguments as one text, the way the door has always seen them: joined by
// blanks, upper-cased, without leading blanks.
std::string ArgumentText(int argc, const char* const* argv);

// Everything up to the first blank, trimmed: the configuration file's path.
std::string ConfigurationPath(const std::string& arguments);

// The interrupt line named after "/": one character, or IRQ when the text also
// holds "%IRQ%". Returns false (and leaves irq alone) when there is no "/".
bool InterruptLine(const std::string& arguments, const Environment& getenv,
                   std::int16_t& irq);

}  // namespace telvo
