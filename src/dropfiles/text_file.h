#pragma once
// Text files as boards and the door exchange them. Lines may end in CR LF, LF
// or a lone CR, since boards differ; the door always writes CR LF. Writes
// replace the file atomically, so a failure (a full disk, say) leaves the old
// file as it was rather than a truncated one the board would choke on.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "files/open_file.h"

namespace telvo {

// Longest line the door accepts; beyond it the file is not a text file it can
// use, and reading stops with Out of String Space instead of eating memory.
inline constexpr std::size_t kMaxTextLine = 64 * 1024;

// Where a text file ends. DOS editors and many board utilities close a file
// with Ctrl-Z (26): for the files boards write, Ctrl-Z bytes at the very end
// are that mark, never a line or part of one. Anywhere else a Ctrl-Z is a
// byte like any other, so garbage is still read as garbage.
enum class FileEnd { kLength, kCtrlZ };

// Reads one text file line by line. Opening a missing or unreadable file
// throws RunTimeError with the errno's error number.
class TextReader {
 public:
  explicit TextReader(std::string path, FileEnd end = FileEnd::kLength);

  const std::string& path() const { return file_.path(); }
  // The file's size in bytes when it was opened.
  std::int64_t Size() const { return size_; }
  // The next line without its line end; false at the end of the file. A last
  // line without a line end still counts; a line end at the very end of the
  // file does not start another line.
  bool ReadLine(std::string& line);

 private:
  bool Fill();
  // Where the text ends before the Ctrl-Z bytes the file ends with.
  std::int64_t TextEndBeforeMark();

  OpenFile file_;
  // Bytes still to be read as text; -1 when the file's end decides.
  std::int64_t text_left_ = -1;
  std::int64_t size_ = 0;
  char buffer_[8192];
  std::size_t begin_ = 0, end_ = 0;
  bool at_eof_ = false;
  bool after_cr_ = false;  // a LF right after a CR belongs to that line end
};

// Up to max_lines lines of the file at path (all of them by default).
std::vector<std::string> ReadTextLines(
    const std::string& path,
    std::size_t max_lines = std::numeric_limits<std::size_t>::max(),
    FileEnd end = FileEnd::kLength);

// How long a written file must outlast a crash: a drop file or an account
// file must (it is flushed to the disk before it takes the name); a file that
// lives only for the call need not.
enum class Durability { kOnDisk, kForThisCall };

// Replaces the file at path with the lines, each ended by CR LF. The new file
// keeps the old one's permission bits; on failure the old file is untouched,
// nothing is left behind and RunTimeError carries the errno's error number.
void WriteTextFile(const std::string& path,
                   const std::vector<std::string>& lines,
                   Durability durability = Durability::kOnDisk);

// The text without leading and trailing blanks (space characters only).
std::string Trim(std::string_view text);

}  // namespace telvo
