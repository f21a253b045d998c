#include "dropfiles/gtuser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "dropfiles/numbers.h"
#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"

namespace telvo {
namespace {

// Blanks b1 to b9 bound items 1 to 8.
constexpr int kBlanks = 9;

// The privilege character ranks callers from "a" (lowest) up through "Z" to
// "0"; anything else is an ordinary caller.
std::int32_t LevelOfPrivilege(char c) {
  if (c >= '0' && c <= '9') return 110 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

// The rate item is "19200,2400" (port rate, connect rate) or a single rate;
// a local call says LOCAL somewhere in it.
std::string RateOfItem(const std::string& item) {
  if (item.find("LOCAL") != std::string::npos) return "LOCAL";
  const std::size_t comma = item.find(',');
  if (comma == std::string::npos) return item;
  std::string rate = item.substr(comma + 1);
  rate.erase(rate.find_last_not_of(' ') + 1);
  return rate;
}

std::int64_t Number(std::string_view text, const std::string& path,
                    const char* what) {
  try {
    return ToInt64(text);
  } catch (const RunTimeError& error) {
    throw RunTimeError(error.number(),
                       path + " " + what + ": " + error.detail());
  }
}

}  // namespace

void GetGtuser(CallerInfo& caller, const LocalTime& now) {
  caller.DropFileType = kGtuserBbs;
  TextReader reader(ResolvePath(caller.DropFilePath), FileEnd::kCtrlZ);
  std::string first_line;
  if (!reader.ReadLine(first_line)) {
    throw RunTimeError(kErrInputPastEnd, reader.path() + ": the file is empty");
  }
  const std::string line = Trim(first_line);

  // Positions of the blanks that bound the items. The sixth is looked for
  // from two characters past the fifth: a blank right after the fifth belongs
  // to the fifth item.
  std::array<std::size_t, kBlanks + 1> blank{};
  for (int k = 1; k <= kBlanks; ++k) {
    const std::size_t from = k == 1 ? 0 : blank[k - 1] + (k == 6 ? 2 : 1);
    blank[k] = line.find(' ', from);
    if (blank[k] == std::string::npos) {
      throw RunTimeError(kErrIllegalFunctionCall,
                         reader.path() + ": the caller's line has " +
                             std::to_string(k - 1) + " of the " +
                             std::to_string(kBlanks) +
                             " blanks between its items");
    }
  }
  auto item = [&](int k) {
    return Trim(
        std::string_view(line).substr(blank[k], blank[k + 1] - blank[k]));
  };

  caller.SecurityLevel = LevelOfPrivilege(line[0]);
  caller.FirstName = item(1);
  caller.LastName = item(2);
  if (caller.LastName == ";") caller.LastName = " ";
  caller.BaudRate = RateOfItem(item(4));
  if (item(5) == "ANSI") caller.ColorOn = -1;
  caller.LastDateOn = item(6);
  const std::int64_t limit_a = Number(item(7), reader.path(), "time limit");
  const std::int64_t limit_b = Number(item(8), reader.path(), "time limit");
  caller.LogonTime =
      line.substr(line.size() - std::min<std::size_t>(5, line.size()));
  caller.LogonMinute = static_cast<std::int16_t>(
      ToInt16(std::string_view(caller.LogonTime).substr(0, 2)) * 60 +
      ToInt16(std::string_view(caller.LogonTime)
                  .substr(caller.LogonTime.size() - 2)));
  caller.FullName = caller.FirstName + " " + caller.LastName;
  if (line.find(" SY ") != std::string::npos) caller.IsSysop = 1;

  // Minutes since logon, without a correction across midnight: a call that
  // began before it is given minutes instead of charged them.
  const std::int64_t since_logon =
      now.hour * 60 + now.minute - caller.LogonMinute;
  const std::int64_t left = std::min(limit_a, limit_b) - since_logon;
  if (left < std::numeric_limits<std::int16_t>::min() ||
      left > std::numeric_limits<std::int16_t>::max()) {
    throw RunTimeError(kErrOverflow,
                       reader.path() + ": " + std::to_string(left) +
                           " minutes left is out of range (-32768 to 32767)");
  }
  caller.MinutesLeft = static_cast<std::int16_t>(left);
  caller.LocalDisplay = -1;
}

}  // namespace telvo
