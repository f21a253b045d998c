#pragma once
// The lines of a text drop file, taken by line number, with the conversions
// every family uses.

#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/caller_info.h"
#include "dropfiles/numbers.h"
#include "errors/run_time_error.h"

namespace telvo {

// The trimmed lines of one drop file, taken by line number; a line the file
// does not have reads as empty. Conversion errors name the file and line, so
// the sysop can find the bad item.
class DropLines {
 public:
  // trim: the family's lines are read trimmed of blanks (most are).
  DropLines(std::string path, std::vector<std::string> lines, bool trim = true);

  int size() const { return static_cast<int>(lines_.size()); }
  const std::string& Text(int number) const;
  std::int16_t Int16(int number) const { return Converted(number, &ToInt16); }
  std::int32_t Int32(int number) const { return Converted(number, &ToInt32); }
  CarriedNumber Carried(int number) const {
    return Converted(number, &ToInt64);
  }
  // Only an upper-case Y by itself is yes.
  bool Yes(int number) const { return Text(number) == "Y"; }

 private:
  template <class Int>
  Int Converted(int number, Int (*convert)(std::string_view)) const {
    try {
      return convert(Text(number));
    } catch (const RunTimeError& error) {
      throw RunTimeError(
          error.number(),
          path_ + " line " + std::to_string(number) + ": " + error.detail());
    }
  }

  std::string path_;
  std::vector<std::string> lines_;
};

}  // namespace telvo
