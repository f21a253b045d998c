/*
 * Checks the record codec on fixed byte patterns, and the reader and writer on files in a
 * temporary directory, covering layout faults, bad numbers, short files and in-place writes.
 */
#include "dropfiles/binary_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Runs the action and returns the number of the RunTimeError it throws, or 0 if it returns
// normally; any other exception passes through.
int ErrorNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

TEST(BinaryRecord, IntegersAreLittleEndianTwosComplement) {
  struct Case16 {
    std::int16_t value;
    Bytes bytes;
  } cases16[] = {
      {0x1234, {0x34, 0x12}}, {-2, {0xFE, 0xFF}},  {32767, {0xFF, 0x7F}},
      {-32768, {0x00, 0x80}}, {845, {0x4D, 0x03}},
  };
  for (const Case16& c : cases16) {
    SCOPED_TRACE(c.value);
    // The 0xAA filler around the two bytes shows that PutInt16 touches only offsets 2 and 3.
    Bytes record(5, 0xAA);
    PutInt16(record, 2, c.value);
    EXPECT_EQ(record, (Bytes{0xAA, 0xAA, c.bytes[0], c.bytes[1], 0xAA}));
    EXPECT_EQ(GetInt16(record, 2), c.value);
  }
  struct Case32 {
    std::int32_t value;
    Bytes bytes;
  } cases32[] = {
      {70000, {0x70, 0x11, 0x01, 0x00}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {-2147483647 - 1, {0x00, 0x00, 0x00, 0x80}},
      {0x01020304, {0x04, 0x03, 0x02, 0x01}},
  };
  for (const Case32& c : cases32) {
    SCOPED_TRACE(c.value);
    Bytes record(4);
    PutInt32(record, 0, c.value);
    EXPECT_EQ(record, c.bytes);
    EXPECT_EQ(GetInt32(record, 0), c.value);
  }
  Bytes record = {0, 200};
  EXPECT_EQ(GetByte(record, 1), 200);
  PutByte(record, 0, 255);
  EXPECT_EQ(record, (Bytes{255, 200}));
}

TEST(BinaryRecord, TextFieldsArePaddedWithBlanksOrCut) {
  Bytes record(8, '#');
  PutText(record, 1, 5, "AB");
  EXPECT_EQ(AsText(record), "#AB   ##");
  PutText(record, 1, 5, "LONGER THAN FIVE");
  EXPECT_EQ(AsText(record), "#LONGE##");
  PutText(record, 1, 5, "");
  EXPECT_EQ(AsText(record), "#     ##");
  // Read back exactly as stored: blanks and NULs are the reader's business.
  record = {'J', 'O', 0, ' ', 'X'};
  // Width 4 takes the NUL and the trailing blank as they are, and leaves out the fifth byte.
  EXPECT_EQ(GetText(record, 0, 4), std::string("JO\0 ", 4));
}

TEST(BinaryRecord, AnItemOutsideItsRecordIsALayoutFault) {
  Bytes record(4);
  // Offset 3 plus width 2 reaches past the end of a 4-byte record.
  EXPECT_THROW(GetInt16(record, 3), std::out_of_range);
  EXPECT_THROW(GetInt32(record, 1), std::out_of_range);
  EXPECT_THROW(GetText(record, 2, 3), std::out_of_range);
  EXPECT_THROW(PutText(record, 5, 0, ""), std::out_of_range);
  EXPECT_THROW(PutByte(record, 4, 1), std::out_of_range);
  // An empty item right at the end is inside the record; PutText at offset 5 above is not, even
  // with width 0.
  EXPECT_NO_THROW(GetText(record, 4, 0));
}

TEST(BinaryRecord, ReaderTakesWholeRecordsByNumber) {
  TempDir dir;
  dir.Write("users",
            std::string(10, 'a') + std::string(10, 'b') + std::string(4, 'c'));
  const RecordReader file(dir / "users");
  EXPECT_EQ(file.Size(), 24);
  EXPECT_EQ(AsText(file.Read(2, 10)), std::string(10, 'b'));
  // One record the size of the whole file starts at byte 0 and takes all 24 bytes.
  EXPECT_EQ(AsText(file.Read(1, 24)).substr(20), "cccc");

  EXPECT_EQ(ErrorNumber([&] { file.Read(0, 10); }), 63);  // Bad record number
  EXPECT_EQ(ErrorNumber([&] { file.Read(-3, 10); }), 63);
  // Record 3 of 10 bytes needs bytes 20-29, but only 4 remain; record 4 starts past the end and
  // gets none.
  EXPECT_EQ(ErrorNumber([&] { file.Read(3, 10); }), kErrInputPastEnd);
  EXPECT_EQ(ErrorNumber([&] { file.Read(4, 10); }), kErrInputPastEnd);
  EXPECT_EQ(ErrorNumber([&] { RecordReader missing(dir / "none"); }),
            kErrFileNotFound);
  EXPECT_EQ(ErrorNumber([&] { RecordReader directory(dir.path()); }),
            kErrPathFileAccess);
}

TEST(BinaryRecord, WriterReplacesOneRecordInPlace) {
  TempDir dir;
  dir.Write("pcboard.sys", std::string(30, 'x'));
  {
    RecordWriter file(dir / "pcboard.sys");
    const Bytes record(10, 'N');
    // Record 2 of 10 bytes covers bytes 10-19 of the 30-byte file.
    file.Write(2, record);
    EXPECT_EQ(file.Size(), 30);
    EXPECT_EQ(ErrorNumber([&] { file.Write(0, record); }), 63);
  }
  // Never truncated: what follows the record stays.
  EXPECT_EQ(dir.Read("pcboard.sys"),
            std::string(10, 'x') + std::string(10, 'N') + std::string(10, 'x'));
  {
    RecordWriter file(dir / "new");
    file.Write(1, Bytes{'1', '2'});
    // Record 3 of 2 bytes starts at byte 4 of a 2-byte file, leaving a gap that the checks below
    // expect to read as two NUL bytes.
    file.Write(3, Bytes{'5', '6'});
    EXPECT_EQ(file.Size(), 6);
  }
  EXPECT_EQ(dir.Read("new"), std::string("12\0\0"
                                         "56",
                                         6));
  EXPECT_EQ(ErrorNumber([&] { RecordWriter gone(dir / "no/such/dir"); }),
            kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
