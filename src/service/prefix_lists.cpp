#include "service/prefix_lists.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"
#include "lowlevel/colour_attribute.h"
#include "lowlevel/delay.h"
#include "lowlevel/file_tests.h"
#include "service/main_program.h"

namespace telvo {
namespace {

// How long the sysop has to read the warnings before the welcome screen
// clears them; a local key cuts it short.
constexpr std::int16_t kWarningSeconds = 5;
// Enough digits of a bad value for the sysop to find it in the file.
constexpr std::size_t kShownDigits = 12;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct LineValue {
  std::optional<std::int16_t> value;  // empty: outside -32768..32767
  std::string_view text;              // the number as written
};

// The whole number at the start of the line; digits are summed only while the
// sum could still fit, so a line of any length gives a definite answer.
LineValue ValueOfLine(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  const std::size_t start = pos;
  bool negative = false;
  if (pos < line.size() && (line[pos] == '+' || line[pos] == '-')) {
    negative = line[pos] == '-';
    ++pos;
  }
  std::int32_t magnitude = 0;
  bool too_big = false;
  while (pos < line.size() && IsDigit(line[pos])) {
    magnitude = magnitude * 10 + (line[pos] - '0');
    if (magnitude > 32768) {
      too_big = true;
      magnitude = 32768;
    }
    ++pos;
  }
  const std::int32_t value = negative ? -magnitude : magnitude;
  LineValue result;
  result.text = line.substr(start, pos - start);
  if (!too_big && value <= 32767) {
    result.value = static_cast<std::int16_t>(value);
  }
  return result;
}

void WarnSysop(Door& door, const std::string& path, std::size_t line_number,
               std::string_view number) {
  Console& console = door.console();
  std::string shown(number.substr(0, kShownDigits));
  if (number.size() > kShownDigits) shown += "...";
  console.Bell();
  console.SetAttribute(ColourAttribute(14, 0));
  console.Write("\r\n" + path + ", line " + std::to_string(line_number) + ": " +
                shown + " is outside -32768 to 32767, skipped");
}

// Reads one list file; returns whether the sysop was warned about a line.
bool LoadPrefixList(Door& door, std::string_view name, PrefixList& list) {
  if (!FileExists(name)) return false;
  const std::string path = ResolvePath(name);
  TextReader reader(path);
  PrefixList loaded(1, 0);
  bool warned = false;
  std::string line;
  for (std::size_t line_number = 1; reader.ReadLine(line); ++line_number) {
    if (line.empty()) continue;
    const LineValue entry = ValueOfLine(line);
    if (entry.value) {
      loaded.push_back(*entry.value);
    } else {
      WarnSysop(door, path, line_number, entry.text);
      warned = true;
    }
  }
  list = std::move(loaded);
  return warned;
}

}  // namespace

void LoadPrefixLists(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    Door& door = service.door;
    bool warned = false;
    warned |= LoadPrefixList(door, kLocalPrefixFile, service.LocalPrefixes);
    warned |= LoadPrefixList(door, kZone1PrefixFile, service.Zone1Prefixes);
    warned |= LoadPrefixList(door, kZone2PrefixFile, service.Zone2Prefixes);
    warned |= LoadPrefixList(door, kZone3PrefixFile, service.Zone3Prefixes);
    // Held only where someone can be looking: the welcome screen that comes
    // next would wipe the warnings at once.
    if (warned && door.display.LocalDisplayOn() &&
        door.console().TerminalFd() >= 0) {
      PauseSeconds(door.clock(), door.console(), kWarningSeconds);
    }
  });
}

bool PrefixListed(const PrefixList& list, std::int32_t prefix) {
  return list.size() > 1 &&
         std::find(list.begin() + 1, list.end(), prefix) != list.end();
}

}  // namespace telvo
