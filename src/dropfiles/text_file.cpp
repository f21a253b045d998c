#include "dropfiles/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lowlevel/run_time_error.h"

namespace telvo {
namespace {

constexpr char kCtrlZ = 26;

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
  throw RunTimeError(ErrorNumberForErrno(err),
                     path + ": " + std::strerror(err));
}

// Removes a half-written temporary and reports the step's errno; the old file
// has not been touched yet when this runs.
[[noreturn]] void Abandon(int err, int fd, const std::string& temp,
                          const std::string& path) {
  if (fd >= 0) close(fd);
  unlink(temp.c_str());
  ThrowErrno(err, path);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Where the new contents go: through a symbolic link to the file it names, so
// the link the board made stays a link.
std::string WriteTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string target(real);
      std::free(real);
      return target;
    }
  }
  return path;
}

// The temporary a writer uses for the file named base in dir.
std::string TemporaryName(const std::string& dir, const std::string& base,
                          pid_t writer, int attempt) {
  return dir + "." + base + "." + std::to_string(writer) + "." +
         std::to_string(attempt) + ".tmp";
}

// The writer's process number in a name TemporaryName made for base, or 0.
pid_t TemporaryWriter(std::string_view name, const std::string& base) {
  const std::string prefix = "." + base + ".";
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return 0;
  name.remove_prefix(prefix.size());
  name.remove_suffix(4);
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos) return 0;
  pid_t writer = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9' || writer > 99999999) return 0;
    writer = writer * 10 + (c - '0');
  }
  return writer;
}

// A writer killed outright (SIGKILL, a power cut) leaves its temporary
// behind; the next write of the same file removes those whose writer is gone.
// A live writer's, another node's at work, stays.
void RemoveLeftTemporaries(const std::string& dir, const std::string& base) {
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const pid_t writer = TemporaryWriter(entry->d_name, base);
    if (writer > 0 && kill(writer, 0) != 0 && errno == ESRCH) {
      unlink((dir + entry->d_name).c_str());
    }
  }
  closedir(listing);
}

}  // namespace

TextReader::TextReader(std::string path, FileEnd end) : path_(std::move(path)) {
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno(errno, path_);
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    int err = errno;
    close(fd_);
    ThrowErrno(err, path_);
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd_);
    ThrowErrno(EISDIR, path_);
  }
  size_ = st.st_size;
  if (end == FileEnd::kCtrlZ) {
    try {
      text_left_ = TextEndBeforeMark();
    } catch (...) {
      close(fd_);
      throw;
    }
  }
}

std::int64_t TextReader::TextEndBeforeMark() {
  std::int64_t end = size_;
  while (end > 0) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(end, static_cast<std::int64_t>(sizeof buffer_)));
    ssize_t n;
    do {
      n = pread(fd_, buffer_, want, end - static_cast<std::int64_t>(want));
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowErrno(errno, path_);
    // Cut short since it was measured: the text is what is there.
    if (static_cast<std::size_t>(n) != want) break;
    std::size_t text = want;
    while (text > 0 && buffer_[text - 1] == kCtrlZ) --text;
    end -= static_cast<std::int64_t>(want - text);
    if (text > 0) break;
  }
  return end;
}

TextReader::~TextReader() {
  if (fd_ >= 0) close(fd_);
}

bool TextReader::Fill() {
  if (at_eof_) return false;
  std::size_t want = sizeof buffer_;
  if (text_left_ >= 0) {
    want = static_cast<std::size_t>(
        std::min<std::int64_t>(text_left_, static_cast<std::int64_t>(want)));
  }
  ssize_t n = 0;
  if (want > 0) {
    do {
      n = read(fd_, buffer_, want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowErrno(errno, path_);
  }
  if (text_left_ >= 0) text_left_ -= n;
  begin_ = 0;
  end_ = static_cast<std::size_t>(n);
  at_eof_ = n == 0;
  return n > 0;
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) return any;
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
    if (length > kMaxTextLine - line.size()) {
      throw RunTimeError(kErrOutOfStringSpace,
                         path_ + ": a line is longer than " +
                             std::to_string(kMaxTextLine) + " bytes");
    }
    line.append(start, length);
    begin_ += length;
    if (end_of_text == stop) continue;
    ++begin_;
    if (*end_of_text == '\r') after_cr_ = true;
    return true;
  }
}

std::vector<std::string> ReadTextLines(const std::string& path,
                                       std::size_t max_lines, FileEnd end) {
  TextReader reader(path, end);
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < max_lines && reader.ReadLine(line)) {
    lines.push_back(line);
  }
  return lines;
}

void WriteTextFile(const std::string& path,
                   const std::vector<std::string>& lines) {
  const std::string target = WriteTarget(path);
  struct stat old;
  const bool have_old = stat(target.c_str(), &old) == 0;

  // The temporary lives beside the file, so the rename cannot cross file
  // systems, and starts with a dot so a directory listing hides it.
  const std::size_t slash = target.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base =
      target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 100);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = TemporaryName(dir, base, getpid(), attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) ThrowErrno(errno, path);
  }

  std::string contents;
  for (const std::string& line : lines) {
    contents += line;
    contents += "\r\n";
  }
  if (!WriteAll(fd, contents)) Abandon(errno, fd, temp, path);
  if (have_old) {
    // Only a privileged door can hand the file back to another owner; an
    // ordinary one writes its own files and loses nothing by the refusal.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
      Abandon(errno, fd, temp, path);
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) Abandon(errno, fd, temp, path);
  }
  if (fsync(fd) != 0) Abandon(errno, fd, temp, path);
  int result = close(fd);
  fd = -1;
  if (result != 0) Abandon(errno, fd, temp, path);
  if (rename(temp.c_str(), target.c_str()) != 0) Abandon(errno, fd, temp, path);

  // Make the rename itself durable; the file is already complete either way.
  int dir_fd =
      open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  RemoveLeftTemporaries(dir, base);
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace telvo
