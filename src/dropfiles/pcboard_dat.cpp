#include "dropfiles/pcboard_dat.h"

#include <vector>

#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"

namespace telvo {
namespace {

// PCBoard always writes far more lines than this; a shorter file is damaged.
constexpr int kLinesRead = 90;
constexpr int kUsersLine = 29;
constexpr int kCallersLine = 30;

}  // namespace

std::string PcboardDatPath(std::string_view pcboard_sys_path,
                           const EnvironmentLookup& getenv) {
  // An empty lookup function counts the same as an unset variable.
  std::string configured = getenv ? getenv("PCBDAT") : std::string();
  if (!configured.empty()) return configured;
  std::string path = Trim(pcboard_sys_path);
  // The last three characters are dropped whatever they are: C:\PCB\PCBOARD.SYS becomes
  // C:\PCB\PCBOARD. and then gains DAT. A path shorter than three characters gives just DAT.
  path.resize(path.size() >= 3 ? path.size() - 3 : 0);
  return path + "DAT";
}

PcboardDat ReadPcboardDat(const std::string& path) {
  TextReader reader(BoardFilePath(path), FileEnd::kCtrlZ);
  std::vector<std::string> lines;
  std::string line;
  // Reading stops at 90 lines, so a long file is never read to its end.
  while (static_cast<int>(lines.size()) < kLinesRead && reader.ReadLine(line)) {
    lines.push_back(line);
  }
  if (static_cast<int>(lines.size()) < kLinesRead) {
    throw RunTimeError(kErrInputPastEnd,
                       reader.path() + ": " + std::to_string(lines.size()) +
                           " lines, a PCBOARD.DAT has at least " +
                           std::to_string(kLinesRead));
  }
  // File lines count from 1 and the vector from 0.
  return {lines[kUsersLine - 1], lines[kCallersLine - 1]};
}

std::string BoardFilePath(std::string_view path) {
  const std::size_t end = path.find_last_not_of(' ');
  // An all-blank path becomes the empty string before it is resolved.
  return ResolvePath(
      path.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

}  // namespace telvo
