/*
 * Writes a NodeStatus as one tab-separated line and parses such a line back. Tabs and line ends in
 * the text fields become blanks, so a written line always splits into exactly four fields.
 */
#include "platform/node_status.h"

#include <charconv>
#include <vector>

namespace telvo {
namespace {

std::string OneField(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return field;
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // A failed parse or any trailing text rejects the field, so "12x", " 12" and an empty field all
  // yield nullopt.
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

}  // namespace

std::string FormatNodeStatus(const NodeStatus& status) {
  return std::to_string(status.node) + '\t' + OneField(status.caller) + '\t' +
         std::to_string(status.minutes_left) + '\t' +
         OneField(status.activity) + '\n';
}

std::optional<NodeStatus> ParseNodeStatus(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = text.find('\t', start);
    // Once no tab is left, tab is npos and substr takes the rest of the text, so an empty line
    // still gives one empty field.
    fields.push_back(text.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 4) return std::nullopt;
  const std::optional<int> node = Number(fields[0]);
  const std::optional<int> minutes = Number(fields[2]);
  if (!node || !minutes) return std::nullopt;
  return NodeStatus{.node = *node,
                    .caller = std::string(fields[1]),
                    .minutes_left = *minutes,
                    .activity = std::string(fields[3])};
}

}  // namespace telvo
