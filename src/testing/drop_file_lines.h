#pragma once
// Text drop files as lists of lines, for tests that build a board's file from
// a sample and change a few of its lines.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvo::testing {

using Lines = std::vector<std::string>;

// Every line ended by `end`: CR LF as most boards write, LF alone as some do.
inline std::string JoinLines(const Lines& lines,
                             std::string_view end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += end;
  }
  return text;
}

// The lines with some replaced, each given by its number from 1 as the
// families' layouts count them.
inline Lines WithLines(
    Lines lines, std::initializer_list<std::pair<int, std::string>> changes) {
  for (const auto& [number, text] : changes) lines.at(number - 1) = text;
  return lines;
}

}  // namespace telvo::testing
