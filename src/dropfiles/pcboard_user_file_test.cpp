#include "dropfiles/pcboard_user_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dropfiles/binary_record.h"
#include "errors/run_time_error.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using testing::TempDir;

// One user record as the board keeps it: blank-padded text, a few binary
// counts, and float and bitmap areas the door never reads (left as noise).
std::string UserRecord(const std::string& name, const std::string& date,
                       std::uint8_t security, std::int16_t times_on,
                       std::int16_t uploads, std::int16_t downloads) {
  std::vector<std::uint8_t> record(kPcboardUserRecordSize);
  for (std::size_t i = 0; i < record.size(); ++i) {
    record[i] = static_cast<std::uint8_t>(i * 7);
  }
  PutText(record, 0, 25, name);
  PutText(record, 25, 24, "SPRINGFIELD, IL");
  PutText(record, 49, 12, "SECRET");
  PutText(record, 87, 6, date);
  PutText(record, 93, 5, "13:10");
  PutByte(record, 107, security);
  PutInt16(record, 108, times_on);
  PutByte(record, 110, 23);
  PutInt16(record, 111, uploads);
  PutInt16(record, 113, downloads);
  return {record.begin(), record.end()};
}

class PcboardUserFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_ / "main");
    dir_.Write("main/users",
               UserRecord("SYSOP", "930114", 110, 900, 40, 3) +
                   UserRecord("JOHN DOE", "930115", 255, 42, -2, 5) +
                   UserRecord("JANE ROE", "  9212", 20, 1, 0, 0));
    // The way PCBOARD.DAT line 29 names it.
    users_ = dir_.path() + "/MAIN/USERS";
    for (char& c : users_) c = c == '/' ? '\\' : c;
  }

  int ErrorReading(std::int64_t number) {
    try {
      ReadPcboardUser(users_, number);
    } catch (const RunTimeError& error) {
      return error.number();
    }
    return 0;
  }

  TempDir dir_;
  std::string users_;
};

TEST_F(PcboardUserFile, ReadsTheCallersRecordByNumber) {
  const PcboardUser user = ReadPcboardUser(users_, 2);
  EXPECT_EQ(user.LastDateOn, "01-15-93");
  EXPECT_EQ(user.SecurityLevel, 255);
  EXPECT_EQ(user.TimesOn, 42);
  EXPECT_EQ(user.Uploads, -2);
  EXPECT_EQ(user.Downloads, 5);
  EXPECT_EQ(ReadPcboardUser(users_, 1).SecurityLevel, 110);
  // A date short of its six digits gives what it has.
  EXPECT_EQ(ReadPcboardUser(users_, 3).LastDateOn, "12--92");
}

TEST_F(PcboardUserFile, ARecordTheFileLacksIsARunTimeError) {
  EXPECT_EQ(ErrorReading(0), 63);  // Bad record number
  EXPECT_EQ(ErrorReading(-1), 63);
  EXPECT_EQ(ErrorReading(4), kErrInputPastEnd);
  // A record cut short by a crash is not the caller's record either.
  std::string file = dir_.Read("main/users");
  dir_.Write("main/users", file.substr(0, file.size() - 1));
  EXPECT_EQ(ErrorReading(3), kErrInputPastEnd);
  EXPECT_EQ(ErrorReading(2), 0);
  std::filesystem::remove(dir_ / "main/users");
  EXPECT_EQ(ErrorReading(1), kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
