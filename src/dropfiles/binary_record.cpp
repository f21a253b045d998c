/*
 * Reads and writes little-endian integers and blank-padded text at fixed offsets inside a byte
 * span. It also moves whole fixed-size records between such spans and a file by record number.
 * Every item accessor first passes its offset and width through CheckItem, so a layout that
 * overruns its record throws std::out_of_range before any byte is touched. The reader and writer
 * turn record number n of size s into byte offset (n - 1) * s, after CheckRecordNumber has
 * rejected numbers below 1.
 */
#include "dropfiles/binary_record.h"

#include <stdexcept>

#include "errors/run_time_error.h"

namespace telvo {
namespace {

// Width is compared against the room left rather than offset + width against the size, so a huge
// width cannot wrap around. An offset equal to the size with width 0 passes.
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
  // Walks from the highest byte down, shifting the bytes seen so far up: bytes 34 12 give 0x12,
  // then 0x1234.
  for (std::size_t i = width; i-- > 0;) value = value << 8 | record[offset + i];
  return value;
}

void PutUnsigned(RecordBytes record, std::size_t offset, std::size_t width,
                 std::uint32_t value) {
  CheckItem(record.size(), offset, width);
  for (std::size_t i = 0; i < width; ++i) {
    // Byte i takes bits 8i to 8i+7, lowest first; any bits above width bytes are dropped.
    record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

void CheckRecordNumber(std::int64_t number, const std::string& path) {
  if (number < 1) {
    throw RunTimeError(kErrBadRecordNumber, path + ": record number " +
                                                std::to_string(number) +
                                                " (records count from 1)");
  }
}

}  // namespace

std::uint8_t GetByte(RecordView record, std::size_t offset) {
  return static_cast<std::uint8_t>(GetUnsigned(record, offset, 1));
}

std::int16_t GetInt16(RecordView record, std::size_t offset) {
  // The narrowing cast restores the sign: 0xFFFE, read from FE FF, becomes -2.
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
    // Positions past the end of text get a blank, so a shorter text is padded and a longer one is
    // cut at width.
    record[offset + i] =
        static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
  }
}

RecordReader::RecordReader(std::string path)
    : file_(std::move(path), FileAccess::kRead), size_(file_.Size()) {}

std::vector<std::uint8_t> RecordReader::Read(std::int64_t number,
                                             std::size_t size) const {
  CheckRecordNumber(number, path());
  // Done in 64 bits: record 3 of 10 bytes starts at byte 20.
  const std::int64_t start = (number - 1) * static_cast<std::int64_t>(size);
  std::vector<std::uint8_t> bytes(size);
  const std::size_t got =
      file_.ReadAt(start, reinterpret_cast<char*>(bytes.data()), size);
  // A record the file holds only in part, or not at all, is an error rather than a shorter vector.
  if (got < size) {
    throw RunTimeError(
        kErrInputPastEnd,
        path() + ": no record " + std::to_string(number) + " of " +
            std::to_string(size) + " bytes (the file has " +
            std::to_string(start + static_cast<std::int64_t>(got)) + ")");
  }
  return bytes;
}

RecordWriter::RecordWriter(std::string path)
    : file_(std::move(path), FileAccess::kWrite) {}

std::int64_t RecordWriter::Size() const { return file_.Size(); }

void RecordWriter::Write(std::int64_t number, RecordView bytes) {
  CheckRecordNumber(number, path());
  // The record size is taken from bytes itself, so every call on one file must pass records of the
  // same size for the numbers to line up.
  const std::int64_t start =
      (number - 1) * static_cast<std::int64_t>(bytes.size());
  file_.WriteAt(start,
                std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                 bytes.size()));
}

}  // namespace telvo
