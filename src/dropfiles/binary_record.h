#pragma once
// Fixed-layout binary records as PCBoard keeps them, and the fax service's
// accounts too: signed integers stored little-endian (spelled out, not left
// to the machine), text fields padded with blanks on the right, each item at
// a fixed offset. A file of such records is addressed by record number from 1;
// record n of size s starts at byte (n - 1) * s.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/open_file.h"

namespace telvo {

using RecordView = std::span<const std::uint8_t>;
using RecordBytes = std::span<std::uint8_t>;

// An item reaching past the end of its record is a fault in the layout table
// of the caller, reported as std::out_of_range.
std::uint8_t GetByte(RecordView record, std::size_t offset);
std::int16_t GetInt16(RecordView record, std::size_t offset);
std::int32_t GetInt32(RecordView record, std::size_t offset);
// The width bytes at offset as they are (no trimming, NULs kept).
std::string GetText(RecordView record, std::size_t offset, std::size_t width);

void PutByte(RecordBytes record, std::size_t offset, std::uint8_t value);
void PutInt16(RecordBytes record, std::size_t offset, std::int16_t value);
void PutInt32(RecordBytes record, std::size_t offset, std::int32_t value);
// The text cut to width, or padded with blanks on the right up to it.
void PutText(RecordBytes record, std::size_t offset, std::size_t width,
             std::string_view text);

// Reads records from one file opened for reading. Failing to open throws
// RunTimeError with the errno's error number.
class RecordReader {
 public:
  explicit RecordReader(std::string path);

  const std::string& path() const { return file_.path(); }
  // The file's size in bytes when it was opened.
  std::int64_t Size() const { return size_; }
  // Record number (from 1) of size bytes. Throws RunTimeError: Bad Record
  // Number for a number below 1, Input Past End when the file does not hold
  // the whole record.
  std::vector<std::uint8_t> Read(std::int64_t number, std::size_t size) const;

 private:
  OpenFile file_;
  std::int64_t size_ = 0;
};

// Writes records into one file in place: the file is created when missing and
// never truncated, so bytes beyond the records written stay as they were.
class RecordWriter {
 public:
  explicit RecordWriter(std::string path);

  const std::string& path() const { return file_.path(); }
  // The file's current size in bytes.
  std::int64_t Size() const;
  // Writes the bytes as record number (from 1) of a file of records the size
  // of bytes. Throws RunTimeError as Read does for a bad number, and with the
  // errno's error number when the write fails.
  void Write(std::int64_t number, RecordView bytes);

 private:
  OpenFile file_;
};

}  // namespace telvo
