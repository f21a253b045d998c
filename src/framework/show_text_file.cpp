#include "framework/show_text_file.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"
#include "framework/pauses.h"
#include "lowlevel/colour_attribute.h"
#include "lowlevel/delay.h"
#include "lowlevel/file_tests.h"
#include "screen/clear_screen.h"
#include "screen/markup.h"

namespace telvo {
namespace {

// Lines of a plain text file per page.
constexpr int kPageLines = 21;

// ANSI screens start by saving the cursor (ESC "[s"); its tail near the top of
// a file is what marks one.
bool IsAnsiScreen(const std::string& path) {
  for (const std::string& line : ReadTextLines(path, 3)) {
    if (line.find("[s") != std::string::npos) return true;
  }
  return false;
}

// The screen draws itself with its own cursor moves, so its lines are joined
// without their line ends and go out as they are, in one piece.
void ShowAnsiScreen(Door& door, const std::string& path) {
  Display& display = door.display;
  TextReader reader(path);
  std::string screen;
  // Room for the whole file and the NUL after it: a megabyte screen then
  // costs one allocation of its size rather than a series of doublings. A
  // file far larger than any screen is not trusted with a reservation.
  constexpr std::int64_t kLargestReservation = 16 * 1024 * 1024;
  screen.reserve(static_cast<std::size_t>(
      std::min(reader.Size(), kLargestReservation) + 1));
  std::string line;
  std::int16_t lines = 0;
  while (reader.ReadLine(line)) {
    if (lines == std::numeric_limits<std::int16_t>::max()) {
      throw RunTimeError(kErrOverflow,
                         path + ": too many lines for an ANSI screen");
    }
    ++lines;
    screen += line;
  }
  // The caller gets the screen first: the line is what they wait on, while
  // the local screen only has to catch up with them.
  screen.push_back('\0');
  display.SendToCaller(screen);
  screen.pop_back();
  if (display.LocalDisplayOn()) {
    door.console().Write(screen);
    door.console().Write(kCrLf);
  }
  display.CurRow = lines;
}

bool WantsToStop(const std::string& answer) {
  return answer == "E" || answer == "e";
}

// Lines go out unchanged: colour markup in a text file is shown as it stands.
// A page goes to the caller in one send rather than a send per line, which
// would cost a system call and a wake-up of the caller's side for every line.
void ShowPlainText(Door& door, const std::string& path) {
  Display& display = door.display;
  TextReader reader(path);
  std::string line;
  std::string page;
  int count = 1;
  while (reader.ReadLine(line)) {
    if (display.LocalDisplayOn()) {
      door.console().SetAttribute(ColourAttribute(15, 0));
      door.console().Write(line);
      door.console().Write(kCrLf);
    }
    page += line;
    page.push_back('\0');
    page += kCrLf;
    ++display.CurRow;
    display.CurCol = 1;
    ++count;
    if (count > kPageLines) {
      display.SendToCaller(page);
      page.clear();
      MorePrompt(door);
      if (WantsToStop(display.InputText)) break;
      count = 1;
      std::int16_t background = 0;
      ClearScreen(display, background);
    }
  }
  if (!page.empty()) display.SendToCaller(page);
}

}  // namespace

void ShowTextFile(Door& door, std::string& file_name,
                  const ShowTextOptions& options) {
  UnderTrap(ErrorTrap::kFramework, [&] {
    Display& display = door.display;
    file_name = Trim(file_name);
    if (!FileIsReadable(file_name)) {
      NewLines(display, 1);
      PrintMarkup(display, std::string_view("File not found!"),
                  {.fg = 12, .beep = true, .newline = true, .centre = true});
      DelaySeconds(door.clock(), 2);
      return;
    }

    if (options.clear_first) {
      std::int16_t background = 0;
      ClearScreen(display, background);
    } else {
      // Places both cursors at the top-left corner and leaves the screen be.
      PrintMarkup(display, std::string_view(), {.fg = 15, .row = 1, .col = 1});
    }

    const std::string path = ResolvePath(file_name);
    if (IsAnsiScreen(path)) {
      ShowAnsiScreen(door, path);
    } else {
      ShowPlainText(door, path);
    }

    if (options.pause_at_end) PauseForEnter(door);
  });
}

}  // namespace telvo
