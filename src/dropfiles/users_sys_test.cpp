#include "dropfiles/users_sys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/caller_log.h"
#include "dropfiles/drop_file_error.h"
#include "dropfiles/pcboard_sys.h"
#include "lowlevel/door_end.h"
#include "lowlevel/run_time_error.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

constexpr LocalTime kNewYearsEve{2024, 12, 31, 14, 17, 2};

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The PCBOARD.SYS beside a USERS.SYS: node 2, COM1, 2400. The name, language
// and minutes used there are not this family's to read.
Bytes PcboardRecord() {
  Bytes r(kPcboardSysRecordSize, ' ');
  PutText(r, 0, 11, "-1 0 0 0 -1");
  PutText(r, 11, 2, "YU");
  PutText(r, 13, 10, "19200 2400");
  PutInt16(r, 23, 3);
  PutText(r, 25, 15, "JOHN");
  PutInt16(r, 52, 600);
  PutInt16(r, 54, 7);
  PutText(r, 56, 5, "10:00");
  PutInt16(r, 63, 1024);
  PutText(r, 80, 4, "ENG ");
  PutText(r, 84, 25, "SOMEONE ELSE");
  PutInt16(r, 109, 30);
  PutByte(r, 111, 2);
  PutText(r, 125, 1, "1");
  return r;
}

// USERS.SYS as the board writes it: a header, then the caller's entry with
// NUL-terminated text and binary counts, then application data that the
// door must leave alone.
Bytes UsersRecord() {
  Bytes r(kUsersSysRecordSize);
  for (std::size_t i = 0; i < r.size(); ++i) {
    r[i] = static_cast<std::uint8_t>(i * 13 + 5);
  }
  PutInt16(r, 0, 150);  // header: version
  PutByte(r, 39, 0);    // not updated yet
  PutText(r, 40, 26, std::string("JOHN DOE") + std::string(18, '\0'));
  // Last call the day before: day 33982, of which 16 bits are kept.
  PutInt16(r, 132, static_cast<std::int16_t>(33982 - 65536));
  PutText(r, 134, 6, std::string("13:10\0", 6));
  PutText(r, 141, 1, "Z");
  PutInt16(r, 145, 20);
  PutInt16(r, 147, 42);
  PutByte(r, 149, 23);
  PutInt16(r, 150, 5);
  PutInt16(r, 152, -12);
  PutInt32(r, 154, 1048576);
  PutInt16(r, 220, 17);
  PutInt16(r, 226, 3);
  PutInt32(r, 228, static_cast<std::int32_t>(3000000000u));
  PutInt32(r, 232, 123456);
  PutByte(r, 236, 0);
  PutInt32(r, 250, 70000);
  PutInt32(r, 254, 40000);
  return r;
}

std::string Dos(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
}

class UsersSys : public ::testing::Test {
 protected:
  void SetUp() override { WriteBoardFiles(); }

  // The node's files as the board left them, and a caller record not yet read.
  void WriteBoardFiles() {
    std::filesystem::create_directory(dir_ / "main");
    pcboard_ = AsText(PcboardRecord());
    users_ = AsText(UsersRecord()) + "TPA DATA";
    dir_.Write("pcboard.sys", pcboard_);
    dir_.Write("users.sys", users_);
    std::string dat;
    for (int line = 1; line <= 100; ++line) {
      dat += line == 29   ? Dos(dir_ / "main/users")
             : line == 30 ? Dos(dir_ / "main/caller")
                          : "0";
      dat += "\r\n";
    }
    dir_.Write("pcboard.dat", dat);
    Bytes user(3 * 400, ' ');
    PutText(user, 2 * 400 + 0, 25, "JOHN DOE");
    PutText(user, 2 * 400 + 87, 6, "930115");
    PutByte(user, 2 * 400 + 107, 99);
    dir_.Write("main/users", AsText(user));
    log_ = CallerLogRecord("01-15-93 (13:50) (2) JANE ROE Off Normally");
    dir_.Write("main/caller2", log_);
    caller_ = CallerInfo();
    caller_.DropFilePath = Dos(dir_ / "users.sys");
  }

  void Read() {
    GetUsersSys(caller_, [](const std::string&) { return ""; });
  }

  // Every board file as it was before the door ran.
  void ExpectBoardFilesUntouched() {
    EXPECT_EQ(dir_.Read("pcboard.sys"), pcboard_);
    EXPECT_EQ(dir_.Read("users.sys"), users_);
    EXPECT_EQ(dir_.Read("main/caller2"), log_);
  }

  TempDir dir_;
  std::string pcboard_, users_, log_;
  CallerInfo caller_;
};

TEST_F(UsersSys, ThePcboardSysBesideItCarriesTheCall) {
  EXPECT_EQ(PcboardSysBesideUsersSys("C:\\PCB\\USERS.SYS"),
            "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(PcboardSysBesideUsersSys("USERS.SYS"), "PCBOARD.SYS");
}

TEST_F(UsersSys, ReadsTheCallerFromUsersSysAndTheCallFromPcboardSys) {
  Read();
  EXPECT_EQ(caller_.DropFileType, kUsersSys);
  EXPECT_EQ(caller_.BaudRate, "2400");
  EXPECT_EQ(caller_.ComPort, 1);
  EXPECT_EQ(caller_.NodeNumber, 2);
  EXPECT_EQ(caller_.MinutesLeft, 30);
  EXPECT_EQ(caller_.FirstName, "JOHN");
  EXPECT_EQ(caller_.UserRecordNumber, 3);
  // Not this family's: PCBOARD.SYS name, language and minutes used.
  EXPECT_EQ(caller_.FullName, "JOHN DOE");
  EXPECT_EQ(caller_.PcbLanguage, "");
  EXPECT_EQ(caller_.TimeUsed, 0);
  // Only the date comes from the user file.
  EXPECT_EQ(caller_.LastDateOn, "01-15-93");
  EXPECT_EQ(caller_.SecurityLevel, 20);
  EXPECT_EQ(caller_.DefaultProtocol, "Z");
  EXPECT_EQ(caller_.TimesOn, 42);
  EXPECT_EQ(caller_.PageLength, 23);
  EXPECT_EQ(caller_.Uploads, 5);
  EXPECT_EQ(caller_.Downloads, -12);
  EXPECT_EQ(caller_.DailyDownloadBytes, 1048576);
  EXPECT_EQ(caller_.ElapsedTimeOn, 17);
  EXPECT_EQ(caller_.LastConference, 3);
  EXPECT_EQ(caller_.TotalUploadBytes, 123456);
  EXPECT_EQ(caller_.UsersDeleteFlag, 0);
  EXPECT_EQ(caller_.MessagesRead, 70000);
  EXPECT_EQ(caller_.MessagesLeft, 40000);
  EXPECT_EQ(caller_.PcbCallersPath, Dos(dir_ / "main/caller"));
}

TEST_F(UsersSys, ANameWithNulsInsideAndAround) {
  Bytes users = UsersRecord();
  PutText(users, 40, 26, std::string("\0JOHN\0DOE\0", 10));
  dir_.Write("users.sys", AsText(users));
  Read();
  EXPECT_EQ(caller_.FullName, "JOHN DOE");
}

TEST_F(UsersSys, ANormalReturnChangesOnlyWhatTheCallChanged) {
  Read();
  caller_.TimeUsed = 12;
  caller_.TimeAdjust = 2;
  caller_.TimeLeft = 16;
  caller_.SecurityLevel = 30;
  caller_.PcbLanguage = "FRE";
  PutUsersSys(caller_, kNewYearsEve);

  Bytes pcboard = PcboardRecord();
  PutInt16(pcboard, 54, 12);
  PutInt16(pcboard, 109, 16);
  EXPECT_EQ(dir_.Read("pcboard.sys"), AsText(pcboard));  // language as read
  Bytes users = UsersRecord();
  PutByte(users, 39, 1);
  PutText(users, 134, 6, "14:17 ");
  PutInt16(users, 145, 30);
  PutInt16(users, 220, 17 + 2);
  EXPECT_EQ(dir_.Read("users.sys"), AsText(users) + "TPA DATA");
  EXPECT_EQ(dir_.Read("main/caller2"), log_);
}

TEST_F(UsersSys, ALogOffDatesTheCallAndLogsOnlyARemoteCaller) {
  for (const std::int16_t local_mode : {0, 1}) {
    SCOPED_TRACE(local_mode);
    WriteBoardFiles();
    Read();
    caller_.LocalMode = local_mode;
    caller_.LogOffRequested = 1;
    caller_.DoorName = "Telvo";
    caller_.TimeUsed = 12;
    caller_.TimeAdjust = 2;
    PutUsersSys(caller_, kNewYearsEve);

    EXPECT_EQ(dir_.Read("pcboard.sys"), "-1 0 0 0  " + std::string(118, ' '));
    Bytes users = UsersRecord();
    PutByte(users, 39, 1);
    // 45656 does not fit 16 bits; its low 16 bits go in.
    PutInt16(users, 132, static_cast<std::int16_t>(45656 - 65536));
    PutText(users, 134, 6, "14:17 ");
    PutInt16(users, 220, 17 + 2 + 12);
    EXPECT_EQ(dir_.Read("users.sys"), AsText(users) + "TPA DATA");
    const std::string log = dir_.Read("main/caller2");
    EXPECT_EQ(log.size(), local_mode ? 64u : 64u + 256u);
    if (!local_mode) {
      EXPECT_EQ(
          log.substr(64 + 128, 62),
          "12-31-24 (14:17) (2) JOHN DOE Off Normally" + std::string(20, ' '));
    }
  }
}

TEST_F(UsersSys, DayNumbersAsTheBoardCountsThem) {
  struct Case {
    LocalTime date;
    std::int32_t day;
  } cases[] = {
      {{1993, 1, 15}, 33968 + 15},
      {{1993, 3, 1}, 33968 + 1 + 59},
      {{1992, 3, 1}, 33603 + 1 + 59},  // no leap day within the year
      {{1992, 12, 31}, 33603 + 31 + 334},
      {{2024, 12, 31}, 45291 + 31 + 334},
      {{1900, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.year) + "-" +
                 std::to_string(c.date.month));
    EXPECT_EQ(UsersSysDayNumber(c.date), c.day);
  }
}

TEST_F(UsersSys, AShortPcboardSysIsReportedByItsName) {
  dir_.Write("pcboard.sys", pcboard_.substr(0, 100));
  pcboard_ = pcboard_.substr(0, 100);
  try {
    Read();
    ADD_FAILURE() << "no error";
  } catch (const DropFileTooShort& error) {
    EXPECT_EQ(error.path, "PCBOARD.SYS");
    EXPECT_EQ(error.pause_seconds, 4);
  }
  ExpectBoardFilesUntouched();

  Bytes blank_rate = PcboardRecord();
  PutText(blank_rate, 18, 5, "");
  pcboard_ = AsText(blank_rate);
  dir_.Write("pcboard.sys", pcboard_);
  EXPECT_THROW(Read(), DoorEnd);
  ExpectBoardFilesUntouched();
}

TEST_F(UsersSys, AShortOrMissingUsersSysIsARunTimeError) {
  users_ = users_.substr(0, kUsersSysRecordSize - 1);
  dir_.Write("users.sys", users_);
  try {
    Read();
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrInputPastEnd);
  }
  ExpectBoardFilesUntouched();
  std::filesystem::remove(dir_ / "users.sys");
  try {
    Read();
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrFileNotFound);
  }
}

TEST_F(UsersSys, AValueItsFieldCannotHoldTouchesNoFile) {
  struct Case {
    const char* what;
    void (*change)(CallerInfo&);
  } cases[] = {
      {"page length 256", [](CallerInfo& c) { c.PageLength = 256; }},
      {"page length -1", [](CallerInfo& c) { c.PageLength = -1; }},
      {"delete flag 256", [](CallerInfo& c) { c.UsersDeleteFlag = 256; }},
      {"elapsed time",
       [](CallerInfo& c) {
         c.ElapsedTimeOn = 32767;
         c.TimeAdjust = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBoardFiles();
    Read();
    caller_.LogOffRequested = 1;
    c.change(caller_);
    try {
      PutUsersSys(caller_, kNewYearsEve);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), kErrOverflow);
    }
    ExpectBoardFilesUntouched();
  }
}

}  // namespace
}  // namespace telvo
