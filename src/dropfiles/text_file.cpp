/*
 * Reads text files line by line through an 8 KB buffer over an OpenFile, and writes and trims
 * lines. With FileEnd::kCtrlZ, the constructor scans backward for the Ctrl-Z bytes at the very end
 * and sets text_left_, which Fill then uses to limit every read so the mark never reaches
 * ReadLine. ReadLine splits on CR, LF or CR LF, carrying after_cr_ across buffer refills.
 * WriteTextFile joins the lines with CR LF and hands them to ReplaceFile at the path's link
 * target.
 */
#include "dropfiles/text_file.h"

#include <algorithm>
#include <string_view>

#include "errors/run_time_error.h"
#include "files/replace_file.h"

namespace telvo {
namespace {

constexpr char kCtrlZ = 26;

}  // namespace

TextReader::TextReader(std::string path, FileEnd end)
    : file_(std::move(path), FileAccess::kRead), size_(file_.Size()) {
  // For kLength, text_left_ stays -1 and the file's own end decides.
  if (end == FileEnd::kCtrlZ) text_left_ = TextEndBeforeMark();
}

// Scans back one buffer at a time: a block of nothing but Ctrl-Z moves the end back and the scan
// goes on, and the first block holding other bytes ends it. For "a\r\n" followed by 9000 marks,
// the first 8192-byte block moves the end from 9003 to 811, and the next one moves it to 3.
std::int64_t TextReader::TextEndBeforeMark() {
  std::int64_t end = size_;
  while (end > 0) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(end, static_cast<std::int64_t>(sizeof buffer_)));
    const std::size_t n =
        file_.ReadAt(end - static_cast<std::int64_t>(want), buffer_, want);
    // Cut short since it was measured: the text is what is there.
    if (n != want) break;
    std::size_t text = want;
    while (text > 0 && buffer_[text - 1] == kCtrlZ) --text;
    end -= static_cast<std::int64_t>(want - text);
    // A non-mark byte was found, so bytes before it are text.
    if (text > 0) break;
  }
  return end;
}

bool TextReader::Fill() {
  if (at_eof_) return false;
  std::size_t want = sizeof buffer_;
  // With 5 bytes of text left, at most 5 bytes are read, however large the buffer.
  if (text_left_ >= 0) {
    want = static_cast<std::size_t>(
        std::min<std::int64_t>(text_left_, static_cast<std::int64_t>(want)));
  }
  // Once text_left_ reaches 0, no read is made and n is 0, so the trailing marks are never read.
  const std::size_t n = want > 0 ? file_.ReadSome(buffer_, want) : 0;
  if (text_left_ >= 0) text_left_ -= static_cast<std::int64_t>(n);
  begin_ = 0;
  end_ = n;
  // at_eof_ latches, so later calls return false without reading again.
  at_eof_ = n == 0;
  return n > 0;
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    // A last line without a line end still returns true; false comes only when nothing at all was
    // read.
    if (begin_ == end_ && !Fill()) return any;
    // A CR ended the previous line; an LF right after it, even one at the start of a fresh buffer,
    // belongs to the same line end. So "\r\n" gives one empty line and "\r\r" gives two.
    if (after_cr_) {
      after_cr_ = false;
      if (buffer_[begin_] == '\n') {
        ++begin_;
        continue;
      }
    }
    any = true;
    // The text up to the line end goes over in one piece: long files (the
    // screens and instructions shown to callers) are read at memory speed.
    const char* const start = buffer_ + begin_;
    const char* const stop = buffer_ + end_;
    const char* const end_of_text = std::find_if(
        start, stop, [](char c) { return c == '\n' || c == '\r'; });
    const auto length = static_cast<std::size_t>(end_of_text - start);
    // The check counts the text already gathered, so a line spanning several buffers is capped
    // too. Subtracting avoids an overflow, and a line of exactly kMaxTextLine bytes passes.
    if (length > kMaxTextLine - line.size()) {
      throw RunTimeError(kErrOutOfStringSpace,
                         path() + ": a line is longer than " +
                             std::to_string(kMaxTextLine) + " bytes");
    }
    line.append(start, length);
    begin_ += length;
    // No line end in this buffer: refill and keep appending.
    if (end_of_text == stop) continue;
    ++begin_;
    // The end byte has been consumed; only a CR needs to remember itself, for the LF that may
    // follow.
    if (*end_of_text == '\r') after_cr_ = true;
    return true;
  }
}

std::vector<std::string> ReadTextLines(const std::string& path,
                                       std::size_t max_lines, FileEnd end) {
  TextReader reader(path, end);
  std::vector<std::string> lines;
  std::string line;
  // The count is checked before each read, so lines past max_lines are never read or measured.
  while (lines.size() < max_lines && reader.ReadLine(line)) {
    lines.push_back(line);
  }
  return lines;
}

void WriteTextFile(const std::string& path,
                   const std::vector<std::string>& lines,
                   Durability durability) {
  std::string contents;
  for (const std::string& line : lines) {
    contents += line;
    contents += "\r\n";
  }
  // LinkTarget means a symbolic link stays a link while its target gets the new contents; the
  // flush to disk is asked for only with kOnDisk.
  ReplaceFile(LinkTarget(path), contents,
              {.durable = durability == Durability::kOnDisk});
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // An empty or all-blank text gives an empty string.
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace telvo
