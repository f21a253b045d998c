/*
 * Drives GetUsersSys and PutUsersSys against a temporary node directory filled by WritePcboardNode
 * and the sample PCBOARD.SYS and USERS.SYS. Each test, and each loop pass, rewrites those files
 * through WriteBoardFiles, reads the caller, changes some items and writes back. The expected file
 * is the sample with only the changed items patched at their byte offsets, so any other byte that
 * moved fails the comparison. Failure tests check the error and then that every board file is byte
 * for byte as it was.
 */
#include "dropfiles/users_sys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/caller_log.h"
#include "dropfiles/pcboard_sys.h"
#include "errors/door_end.h"
#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "testing/pcboard_node.h"
#include "testing/pcboard_samples.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using testing::AsText;
using testing::Bytes;
using testing::DosPath;
using testing::TempDir;

// At 14:17 the time item becomes "14:17 ", and this date gives day number 45656, as traced in
// DayNumbersAsTheBoardCountsThem.
constexpr LocalTime kNewYearsEve{2024, 12, 31, 14, 17, 2};

class UsersSys : public ::testing::Test {
 protected:
  void SetUp() override { WriteBoardFiles(); }

  // The node's files as the board left them, and a caller record not yet read.
  void WriteBoardFiles() {
    log_ = testing::WritePcboardNode(dir_, testing::SampleUsersSysUserFile());
    pcboard_ = AsText(testing::SamplePcboardSysBesideUsersSys());
    // The bytes after the 258-byte record show that writing back replaces only the first record.
    users_ = AsText(testing::SampleUsersSys()) + "TPA DATA";
    dir_.Write("pcboard.sys", pcboard_);
    dir_.Write("users.sys", users_);
    // A fresh CallerInfo, so nothing set in an earlier loop pass carries into the next read.
    caller_ = CallerInfo();
    caller_.DropFilePath = DosPath(dir_ / "users.sys");
  }

  void Read() {
    // Every environment lookup answers with an empty string, so the test does not depend on the
    // process environment.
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
  EXPECT_EQ(caller_.PcbCallersPath, DosPath(dir_ / "main/caller"));
}

TEST_F(UsersSys, ANameWithNulsInsideAndAround) {
  Bytes users = testing::SampleUsersSys();
  // The 26-byte name has leading, inner and trailing NULs: the inner one becomes a space and the
  // outer ones are trimmed away.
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
  // A changed language must not reach PCBOARD.SYS on this family's write-back.
  caller_.PcbLanguage = "FRE";
  PutUsersSys(caller_, kNewYearsEve);

  Bytes pcboard = testing::SamplePcboardSysBesideUsersSys();
  // Only two 16-bit items of PCBOARD.SYS change, and they take the 12 and 16 set above.
  PutInt16(pcboard, 54, 12);
  PutInt16(pcboard, 109, 16);
  EXPECT_EQ(dir_.Read("pcboard.sys"), AsText(pcboard));  // language as read
  Bytes users = testing::SampleUsersSys();
  // The updated flag is set; there is no day number because this is not a log-off.
  PutByte(users, 39, 1);
  PutText(users, 134, 6, "14:17 ");
  PutInt16(users, 145, 30);
  // Elapsed is ElapsedTimeOn plus TimeAdjust; TimeUsed joins the sum only on a log-off.
  PutInt16(users, 220, 17 + 2);
  EXPECT_EQ(dir_.Read("users.sys"), AsText(users) + "TPA DATA");
  // A normal return adds nothing to the caller log.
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

    // On a log-off, the PCBOARD.SYS written back is this fixed 128-byte text (10 characters and
    // 118 spaces), for a local call and a remote one alike.
    EXPECT_EQ(dir_.Read("pcboard.sys"), "-1 0 0 0  " + std::string(118, ' '));
    Bytes users = testing::SampleUsersSys();
    PutByte(users, 39, 1);
    // 45656 does not fit 16 bits; its low 16 bits go in.
    PutInt16(users, 132, static_cast<std::int16_t>(45656 - 65536));
    PutText(users, 134, 6, "14:17 ");
    // On a log-off TimeUsed joins the sum: 17 + 2 + 12 = 31.
    PutInt16(users, 220, 17 + 2 + 12);
    EXPECT_EQ(dir_.Read("users.sys"), AsText(users) + "TPA DATA");
    const std::string log = dir_.Read("main/caller2");
    // A local log-off leaves the 64-byte log as it was; a remote one appends 256 bytes.
    EXPECT_EQ(log.size(), local_mode ? 64u : 64u + 256u);
    if (!local_mode) {
      // The log-off line lies 128 bytes into the appended part and is padded with spaces to 62
      // characters.
      EXPECT_EQ(
          log.substr(64 + 128, 62),
          "12-31-24 (14:17) (2) JOHN DOE Off Normally" + std::string(20, ' '));
    }
  }
}

// Each expected day is the year's base, (year × 36525 − 69397500) / 100 truncated, plus the day
// plus the days before the month. For example, 1993 gives 33968, and 1900-01-01 gives 0 + 1 + 0 =
// 1.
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
  // The expected PCBOARD.SYS is now the truncated one, which a failed read must leave as it is.
  pcboard_ = pcboard_.substr(0, 100);
  try {
    Read();
    ADD_FAILURE() << "no error";
  } catch (const DropFileTooShort& error) {
    EXPECT_EQ(error.path, "PCBOARD.SYS");
    EXPECT_EQ(error.pause_seconds, 4);
  }
  ExpectBoardFilesUntouched();

  Bytes blank_rate = testing::SamplePcboardSysBesideUsersSys();
  // A blank connect rate at offset 18 ends the call with DoorEnd rather than an error.
  PutText(blank_rate, 18, 5, "");
  pcboard_ = AsText(blank_rate);
  dir_.Write("pcboard.sys", pcboard_);
  EXPECT_THROW(Read(), DoorEnd);
  ExpectBoardFilesUntouched();
}

TEST_F(UsersSys, AShortOrMissingUsersSysIsARunTimeError) {
  // One byte short of a record (257 bytes) reads past the end.
  users_ = users_.substr(0, kUsersSysRecordSize - 1);
  dir_.Write("users.sys", users_);
  try {
    Read();
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrInputPastEnd);
  }
  ExpectBoardFilesUntouched();
  // With USERS.SYS gone, the reader reports file not found.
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
         // 32767 + 1 = 32768 does not fit a signed 16-bit elapsed time.
         c.ElapsedTimeOn = 32767;
         c.TimeAdjust = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBoardFiles();
    Read();
    // The call is a log-off, and the overflow must still stop every write, the caller log
    // included.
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
