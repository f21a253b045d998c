/*
 * Stores a drop file's lines, trimming them when asked, and returns each by 1-based number, with
 * an empty string outside that range.
 */
#include "dropfiles/drop_lines.h"

#include "dropfiles/text_file.h"

namespace telvo {

DropLines::DropLines(std::string path, std::vector<std::string> lines,
                     bool trim)
    : path_(std::move(path)), lines_(std::move(lines)) {
  if (!trim) return;
  for (std::string& line : lines_) line = Trim(line);
}

const std::string& DropLines::Text(int number) const {
  static const std::string kEmpty;
  return number >= 1 && number <= size() ? lines_[number - 1] : kEmpty;
}

}  // namespace telvo
