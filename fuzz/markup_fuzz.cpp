// Any text, with any options, through the markup printer to a caller and to
// the sysop's console. The cursor must stay on the screen, and the sysop's
// terminal must get nothing but what the console itself renders: cursor
// moves, colours, its own modes, bells and printable UTF-8. Whatever control
// bytes the text carries must never reach that terminal as controls.

#include <fcntl.h>

#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "screen/markup.h"

using namespace telvo;

namespace {

bool IsDigitOrSemicolon(char c) { return (c >= '0' && c <= '9') || c == ';'; }

// The bytes a console may send its terminal; returns the fault, or nullptr.
const char* TerminalFault(std::string_view out) {
  std::size_t i = 0;
  while (i < out.size()) {
    const auto byte = static_cast<std::uint8_t>(out[i]);
    if (byte == 0x1B) {
      // ESC [ ?digits-and-semicolons, then a final byte the console uses.
      if (i + 1 >= out.size() || out[i + 1] != '[') return "a lone ESC";
      i += 2;
      if (i < out.size() && out[i] == '?') ++i;
      while (i < out.size() && IsDigitOrSemicolon(out[i])) ++i;
      if (i >= out.size() ||
          std::string_view("HmJrhl").find(out[i]) == std::string_view::npos) {
        return "a control sequence the console does not send";
      }
      ++i;
    } else if (byte == '\n' || byte == '\a') {
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      return "a control character";
    } else if (byte < 0x80) {
      ++i;
    } else {
      // Well-formed UTF-8 and no C1 control (U+0080 to U+009F).
      const int more = byte >= 0xF8   ? -1
                       : byte >= 0xF0 ? 3
                       : byte >= 0xE0 ? 2
                       : byte >= 0xC0 ? 1
                                      : -1;
      if (more < 0) return "broken UTF-8";
      char32_t cp = byte & (0x3F >> more);
      for (int k = 1; k <= more; ++k) {
        if (i + k >= out.size()) return "broken UTF-8";
        const auto next = static_cast<std::uint8_t>(out[i + k]);
        if ((next & 0xC0) != 0x80) return "broken UTF-8";
        cp = (cp << 6) | (next & 0x3F);
      }
      if (cp >= 0x80 && cp <= 0x9F) return "a C1 control";
      i += static_cast<std::size_t>(more) + 1;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Six bytes of switches, then the text.
  if (size < 6) return -1;
  const std::uint8_t flags = data[0];
  MarkupOptions options;
  options.centre = (data[1] & 0x01) != 0;
  options.case_mode = static_cast<LetterCase>((data[1] >> 2) % 3 - 1);
  options.fg = static_cast<std::int8_t>(data[2]);
  options.bg = static_cast<std::int8_t>(data[3]);
  options.row = static_cast<std::int8_t>(data[4]);
  options.col = static_cast<std::int8_t>(data[5]);
  options.blink = (flags & 0x10) != 0;
  options.beep = (flags & 0x20) != 0;
  options.newline = (flags & 0x40) != 0;
  options.literal = (flags & 0x80) != 0;
  std::string text(fuzz::AsText(data + 6, size - 6));

  const fuzz::ScratchDir scratch;
  const int terminal = open("terminal", O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (terminal < 0) std::abort();
  {
    FakeClock clock;
    LocalConsole console(terminal, clock);
    CallerInfo caller;
    caller.HasAnsi = (flags & 0x01) ? -1 : 0;
    caller.ColorOn = (flags & 0x02) ? -1 : 0;
    caller.LocalMode = (flags & 0x04) ? 1 : 0;
    caller.LocalDisplay = (flags & 0x08) ? 0 : -1;
    Display display(caller, console, clock);
    display.line.InstallOpened(std::make_unique<RecordingLine>());

    PrintMarkup(display, text, options);

    if (display.CurRow < 1 || display.CurRow > kWorkAreaRows ||
        display.CurCol < 1 || display.CurCol > kScreenColumns) {
      fuzz::Finding("the output cursor left the work area");
    }
    if (console.CursorRow() < 1 || console.CursorRow() > kScreenRows ||
        console.CursorColumn() < 1 || console.CursorColumn() > kScreenColumns) {
      fuzz::Finding("the console's cursor left the screen");
    }
  }
  if (const char* fault = TerminalFault(fuzz::ReadFile("terminal"))) {
    fuzz::Finding(fault);
  }
  return 0;
}
