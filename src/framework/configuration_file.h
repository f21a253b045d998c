#pragma once
// The door's configuration file, read once at start-up and then consumed line
// by line: first the framework's lines, then the fax service's.

#include <cstddef>
#include <string>
#include <vector>

namespace telvo {

class ConfigurationFile {
 public:
  // Reads the whole file; a missing or unreadable file is a run-time error.
  void Load(const std::string& path);

  bool AtEnd() const { return next_ >= lines_.size(); }
  // The next line, trimmed of blanks; past the end it is an "Input Past End"
  // error.
  std::string ReadLine();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

}  // namespace telvo
