/*
 * Tells the caller a menu action is not built yet, then waits for Enter.
 */
#include "service/pending_services.h"

#include <cstdint>
#include <string_view>

#include "framework/pauses.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"

namespace telvo {

void ServiceNotAvailable(Door& door) {
  std::int16_t background = 0;
  ClearScreen(door.display, background);
  // Centred on row 10; the blank line below keeps it apart from the Enter prompt.
  PrintMarkup(door.display,
              std::string_view("This service is not available yet."),
              {.fg = 14, .row = 10, .newline = 1, .centre = 1});
  NewLines(door.display, 1);
  PauseForEnter(door);
}

}  // namespace telvo
