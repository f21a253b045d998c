/*
 * Keeps the resolved path and every line of the configuration file in memory, with a cursor that
 * ReadLine moves forward. Load sets the cursor back to 0, so a second Load starts again at the
 * first line.
 */
#include "framework/configuration_file.h"

#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"

namespace telvo {

void ConfigurationFile::Load(const std::string& path) {
  path_ = ResolvePath(path);
  lines_ = ReadTextLines(path_);
  next_ = 0;
}

std::string ConfigurationFile::ReadLine() {
  if (AtEnd()) {
    throw RunTimeError(kErrInputPastEnd,
                       "configuration file " + path_ + " has too few lines");
  }
  // The post-increment returns the current line and moves the cursor in one step.
  return Trim(lines_[next_++]);
}

}  // namespace telvo
