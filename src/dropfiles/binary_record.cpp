#include "dropfiles/binary_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "errors/run_time_error.h"

namespace telvo {
namespace {

void CheckItem(std::size_t record_size, std::size_t offset, std::size_t width) {
  if (offset > record_size || width > record_size - offset) {
    throw std::out_of_range("record item at " + std::to_string(offset) + " (+" +
                            std::to_string(width) + ") outside a record of " +
                            std::to_string(record_size) + " bytes");
  }
}

std::uint32_t GetUnsigned(RecordView record, std::size_t offset,
                          std::size_t width) {
  CheckItem(record.size(), offset, width);
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | record[offset + i];
  return value;
}

void PutUnsigned(RecordBytes record, std::size_t offset, std::size_t width,
                 std::uint32_t value) {
  CheckItem(record.size(), offset, width);
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
  throw RunTimeError(ErrorNumberForErrno(err),
                     path + ": " + std::strerror(err));
}

void CheckRecordNumber(std::int64_t number, const std::string& path) {
  if (number < 1) {
    throw RunTimeError(kErrBadRecordNumber, path + ": record number " +
                                                std::to_string(number) +
                                                " (records count from 1)");
  }
}

std::int64_t SizeOf(int fd, const std::string& path) {
  struct stat st;
  if (fstat(fd, &st) != 0) ThrowErrno(errno, path);
  return st.st_size;
}

// Opens path, refusing a directory the way the text reader does.
int OpenFile(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) ThrowErrno(errno, path);
  struct stat st;
  const int err = fstat(fd, &st) != 0   ? errno
                  : S_ISDIR(st.st_mode) ? EISDIR
                                        : 0;
  if (err != 0) {
    close(fd);
    ThrowErrno(err, path);
  }
  return fd;
}

}  // namespace

std::uint8_t GetByte(RecordView record, std::size_t offset) {
  return static_cast<std::uint8_t>(GetUnsigned(record, offset, 1));
}

std::int16_t GetInt16(RecordView record, std::size_t offset) {
  return static_cast<std::int16_t>(GetUnsigned(record, offset, 2));
}

std::int32_t GetInt32(RecordView record, std::size_t offset) {
  return static_cast<std::int32_t>(GetUnsigned(record, offset, 4));
}

std::string GetText(RecordView record, std::size_t offset, std::size_t width) {
  CheckItem(record.size(), offset, width);
  return std::string(record.begin() + offset, record.begin() + offset + width);
}

void PutByte(RecordBytes record, std::size_t offset, std::uint8_t value) {
  PutUnsigned(record, offset, 1, value);
}

void PutInt16(RecordBytes record, std::size_t offset, std::int16_t value) {
  PutUnsigned(record, offset, 2, static_cast<std::uint16_t>(value));
}

void PutInt32(RecordBytes record, std::size_t offset, std::int32_t value) {
  PutUnsigned(record, offset, 4, static_cast<std::uint32_t>(value));
}

void PutText(RecordBytes record, std::size_t offset, std::size_t width,
             std::string_view text) {
  CheckItem(record.size(), offset, width);
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] =
        static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
  }
}

RecordReader::RecordReader(std::string path) : path_(std::move(path)) {
  fd_ = OpenFile(path_, O_RDONLY);
  try {
    size_ = SizeOf(fd_, path_);
  } catch (...) {
    close(fd_);
    throw;
  }
}

RecordReader::~RecordReader() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::uint8_t> RecordReader::Read(std::int64_t number,
                                             std::size_t size) const {
  CheckRecordNumber(number, path_);
  const std::int64_t start = (number - 1) * static_cast<std::int64_t>(size);
  std::vector<std::uint8_t> bytes(size);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd_, bytes.data() + got, size - got,
                            static_cast<off_t>(start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path_);
    if (n == 0) {
      throw RunTimeError(kErrInputPastEnd,
                         path_ + ": no record " + std::to_string(number) +
                             " of " + std::to_string(size) +
                             " bytes (the file has " +
                             std::to_string(start + got) + ")");
    }
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

RecordWriter::RecordWriter(std::string path) : path_(std::move(path)) {
  fd_ = OpenFile(path_, O_WRONLY | O_CREAT);
}

RecordWriter::~RecordWriter() {
  if (fd_ >= 0) close(fd_);
}

std::int64_t RecordWriter::Size() const { return SizeOf(fd_, path_); }

void RecordWriter::Write(std::int64_t number, RecordView bytes) {
  CheckRecordNumber(number, path_);
  const std::int64_t start =
      (number - 1) * static_cast<std::int64_t>(bytes.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(start + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, path_);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace telvo
