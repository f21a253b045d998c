/*
 * Checks the PCBOARD.SYS family on a node that test helpers lay out in a temporary directory: a
 * sample record, its PCBOARD.DAT, user file and caller log. Cases read with GetPcboardSys and
 * write with PutPcboardSys. They cover decoded fields and their variants, a write-back that
 * changes only what the call changed, log-off blanking and logging, short or damaged files, the
 * PCBDAT override, random records, and unwritable targets. Each case starts from the sample files
 * that SetUp writes.
 */
#include "dropfiles/pcboard_sys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/caller_log.h"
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

// In the log this time appears as "01-15-93 (14:17)".
constexpr LocalTime kLogOffTime{1993, 1, 15, 14, 17, 2};

class PcboardSys : public ::testing::Test {
 protected:
  void SetUp() override { WriteBoardFiles(); }

  // The node's files as the board left them before starting the door.
  void WriteBoardFiles() {
    testing::WritePcboardNode(dir_, testing::SamplePcboardUsers());
    record_ = testing::SamplePcboardSys();
    dir_.Write("pcboard.sys", AsText(record_));
    // The DOS form of the path makes every read go through case-insensitive, backslash-aware
    // resolution.
    caller_.DropFilePath = DosPath(dir_ / "pcboard.sys");
  }

  void WriteRecord() { dir_.Write("pcboard.sys", AsText(record_)); }
  void Read() { GetPcboardSys(caller_, env_); }
  // The run-time error number of a read, 0 for none.
  int ErrorReading() {
    try {
      Read();
    } catch (const RunTimeError& error) {
      return error.number();
    }
    return 0;
  }

  TempDir dir_;
  Bytes record_;
  CallerInfo caller_;
  std::map<std::string, std::string> variables_;
  // The lookup reads variables_ at each call, so a case can change PCBDAT between reads.
  EnvironmentLookup env_ = [this](const std::string& name) {
    auto it = variables_.find(name);
    return it == variables_.end() ? std::string() : it->second;
  };
};

TEST_F(PcboardSys, ReadsTheCallFromTheRecordBoardFileAndUserFile) {
  Read();
  EXPECT_EQ(caller_.DropFileType, kPcboardSys);
  EXPECT_EQ(caller_.LocalDisplay, -1);
  EXPECT_EQ(caller_.PrinterOn, 0);
  EXPECT_EQ(caller_.PageBell, -1);
  EXPECT_EQ(caller_.CallerAlarm, 0);
  EXPECT_EQ(caller_.PcbSysopFlag, "");
  EXPECT_EQ(caller_.ErrorCorrected, 1);
  EXPECT_EQ(caller_.GraphicsMode, "Y");
  EXPECT_EQ(caller_.ColorOn, -1);
  EXPECT_EQ(caller_.PcbNodeChat, "A");
  EXPECT_EQ(caller_.BaudRate, "14400");
  EXPECT_EQ(caller_.UserRecordNumber, 17);
  EXPECT_EQ(caller_.IsSysop, 0);
  EXPECT_EQ(caller_.FirstName, "JOHN");
  EXPECT_EQ(caller_.LogonMinute, 845);
  EXPECT_EQ(caller_.TimeUsed, 3);
  EXPECT_EQ(caller_.LogonTime, "14:05");
  // The sample record holds 250 KB, and 250 × 1024 = 256000.
  EXPECT_EQ(caller_.DownloadBytesAllowed, 256000);
  // The language is kept untrimmed, four blanks wide.
  EXPECT_EQ(caller_.PcbLanguage, "    ");
  EXPECT_EQ(caller_.FullName, "JOHN DOE");
  EXPECT_EQ(caller_.MinutesLeft, 57);
  EXPECT_EQ(caller_.NodeNumber, 2);
  EXPECT_EQ(caller_.ComPort, 2);
  EXPECT_EQ(caller_.PcbCallersPath, DosPath(dir_ / "main/caller"));
  EXPECT_EQ(caller_.LastDateOn, "01-15-93");
  EXPECT_EQ(caller_.SecurityLevel, 20);
  EXPECT_EQ(caller_.TimesOn, 42);
  EXPECT_EQ(caller_.Uploads, 5);
  EXPECT_EQ(caller_.Downloads, 12);
  // The kept copy must match the file byte for byte, because every write-back starts from it.
  EXPECT_EQ(
      AsText(Bytes(caller_.PcbSysRecord.begin(), caller_.PcbSysRecord.end())),
      AsText(record_));
}

TEST_F(PcboardSys, ItemVariantsAsBoardsWriteThem) {
  struct Case {
    std::size_t offset;
    std::string bytes;
    std::function<void(const CallerInfo&)> check;
  } cases[] = {
      {0, " 0", [](const CallerInfo& c) { EXPECT_EQ(c.LocalDisplay, 0); }},
      {0, "1 ", [](const CallerInfo& c) { EXPECT_EQ(c.LocalDisplay, 0); }},
      {2, "-1", [](const CallerInfo& c) { EXPECT_EQ(c.PrinterOn, -1); }},
      {6, "-1", [](const CallerInfo& c) { EXPECT_EQ(c.CallerAlarm, -1); }},
      {8, "X", [](const CallerInfo& c) { EXPECT_EQ(c.PcbSysopFlag, "X"); }},
      {9, " 0", [](const CallerInfo& c) { EXPECT_EQ(c.ErrorCorrected, 0); }},
      {11, "7",
       [](const CallerInfo& c) {
         EXPECT_EQ(c.GraphicsMode, "N");
         EXPECT_EQ(c.ColorOn, 0);
       }},
      {11, "N", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {11, "y", [](const CallerInfo& c) { EXPECT_EQ(c.GraphicsMode, "N"); }},
      {18, "Local",
       [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "LOCAL"); }},
      {18, " 2400", [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "2400"); }},
      {23, std::string("\x01\x00", 2),
       [](const CallerInfo& c) {
         EXPECT_EQ(c.IsSysop, 1);
         EXPECT_EQ(c.SecurityLevel, 110);
         EXPECT_EQ(c.TimesOn, 900);
       }},
      {25, "  JOHN         ",
       [](const CallerInfo& c) { EXPECT_EQ(c.FirstName, "JOHN"); }},
      {63, "\xff\xff",
       [](const CallerInfo& c) { EXPECT_EQ(c.DownloadBytesAllowed, -1024); }},
      {63, "\xff\x7f",
       [](const CallerInfo& c) {
         EXPECT_EQ(c.DownloadBytesAllowed, 32767 * 1024);
       }},
      {109, "\xf6\xff",
       [](const CallerInfo& c) { EXPECT_EQ(c.MinutesLeft, -10); }},
      {111, "\xc8", [](const CallerInfo& c) { EXPECT_EQ(c.NodeNumber, 200); }},
      {125, "0", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 0); }},
      {125, "4", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 4); }},
      {125, " ", [](const CallerInfo& c) { EXPECT_EQ(c.ComPort, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + " \"" + c.bytes + "\"");
    record_ = testing::SamplePcboardSys();
    // Each variant is patched over a fresh sample so earlier cases leave no trace.
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      record_[c.offset + i] = static_cast<std::uint8_t>(c.bytes[i]);
    }
    WriteRecord();
    // A fresh CallerInfo clears every field the previous case decoded.
    caller_ = CallerInfo();
    caller_.DropFilePath = DosPath(dir_ / "pcboard.sys");
    Read();
    c.check(caller_);
  }
}

TEST_F(PcboardSys, ANormalReturnChangesOnlyWhatTheCallChanged) {
  // Bytes past the record (some boards' files are longer) stay as they were.
  dir_.Write("pcboard.sys", AsText(record_) + "TAIL");
  Read();
  // Copying MinutesLeft into TimeLeft makes the remaining minutes round-trip unchanged.
  caller_.TimeLeft = caller_.MinutesLeft;
  const LocalTime unused{};
  PutPcboardSys(caller_, unused);
  // An unchanged call writes the same 128 bytes, and the four bytes after them stay.
  EXPECT_EQ(dir_.Read("pcboard.sys"), AsText(record_) + "TAIL");

  // The sysop turned the printer on and took the page bell off; the caller
  // had 57 minutes and spent 12 in the door.
  caller_.PrinterOn = -1;
  caller_.PageBell = 0;
  caller_.PcbSysopFlag = "X";
  caller_.TimeUsed = 15;
  caller_.TimeLeft = 45;
  caller_.PcbLanguage = " ENG";
  PutPcboardSys(caller_, unused);
  Bytes expected = record_;
  PutText(expected, 2, 2, "-1");
  PutText(expected, 4, 2, " 0");
  PutText(expected, 8, 1, "X");
  PutInt16(expected, 54, 15);
  // The language is trimmed before it is written, so " ENG" lands exactly as PutText lays "ENG"
  // into the four bytes.
  PutText(expected, 80, 4, "ENG");
  PutInt16(expected, 109, 45);
  EXPECT_EQ(dir_.Read("pcboard.sys"), AsText(expected) + "TAIL");
  // The caller log stays at 64 bytes because a normal return appends nothing.
  EXPECT_EQ(dir_.Read("main/caller2").size(), 64u);  // no log entry
}

TEST_F(PcboardSys, GraphicsAndAllowanceGoBackAsTheDoorKeepsThem) {
  // '7' reads as N and is written back as 'N'. -3 KB becomes -3072 bytes, and 3072 divided by 1024
  // gives -3 again.
  record_[11] = '7';
  PutInt16(record_, 63, -3);
  WriteRecord();
  Read();
  caller_.TimeLeft = caller_.MinutesLeft;
  PutPcboardSys(caller_, LocalTime{});
  const std::string file = dir_.Read("pcboard.sys");
  const Bytes back(file.begin(), file.end());
  EXPECT_EQ(back[11], 'N');
  EXPECT_EQ(GetInt16(back, 63), -3);
}

TEST_F(PcboardSys, ALogOffBlanksTheRecordAndLogsEvenALocalCall) {
  record_ = testing::SamplePcboardSys();
  // The rate "Local" still counts as a caller, and the log-off is still logged.
  PutText(record_, 18, 5, "Local");
  WriteRecord();
  Read();
  caller_.LocalMode = 1;
  caller_.LogOffRequested = 1;
  caller_.PrinterOn = -1;
  caller_.DoorName = "Telvo";
  caller_.TimeUsed = 15;
  const std::string log_before = dir_.Read("main/caller2");
  PutPcboardSys(caller_, kLogOffTime);

  // The switches come from the sample and the call: display -1, printer -1, page bell -1, alarm "
  // 0". The empty sysop flag leaves a blank at byte 8, so 9 bytes plus 119 blanks make 128.
  EXPECT_EQ(dir_.Read("pcboard.sys"), "-1-1-1 0 " + std::string(119, ' '));
  std::string entry;
  for (const std::string& text : LogOffTexts(caller_, kLogOffTime)) {
    entry += CallerLogRecord(text);
  }
  EXPECT_EQ(dir_.Read("main/caller2"), log_before + entry);
  // The off line sits in the entry's second 128-byte log record, with the node in brackets and the
  // full name.
  EXPECT_EQ(
      entry.substr(128, 62),
      "01-15-93 (14:17) (2) JOHN DOE Off Normally" + std::string(20, ' '));

  // Started again on that record, the door finds nobody to serve.
  caller_ = CallerInfo();
  caller_.DropFilePath = DosPath(dir_ / "pcboard.sys");
  try {
    Read();
    ADD_FAILURE() << "the call went on";
  } catch (const DoorEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(PcboardSys, ATooShortRecordIsReportedWithItsPath) {
  // At 127 bytes the file is one byte short of a record.
  const std::string short_file = AsText(record_).substr(0, 127);
  dir_.Write("pcboard.sys", short_file);
  try {
    Read();
    ADD_FAILURE() << "no error";
  } catch (const DropFileTooShort& error) {
    EXPECT_EQ(error.path, caller_.DropFilePath);
    EXPECT_EQ(error.pause_seconds, 2);
  }
  // A failed read leaves the file as it was.
  EXPECT_EQ(dir_.Read("pcboard.sys"), short_file);
}

TEST_F(PcboardSys, PcbdatNamesTheBoardFileWhenSet) {
  // This second board file gives a caller log path unlike the default one, so the test can tell
  // which file was read.
  dir_.Write("node2.dat", testing::PcboardDat(DosPath(dir_ / "main/users"),
                                              "C:\\NODE2\\CALLER"));
  variables_["PCBDAT"] = DosPath(dir_ / "node2.dat");
  Read();
  EXPECT_EQ(caller_.PcbCallersPath, "C:\\NODE2\\CALLER");
  // An empty PCBDAT counts as unset, and the file beside PCBOARD.SYS is read again.
  variables_["PCBDAT"] = "";
  Read();
  EXPECT_EQ(caller_.PcbCallersPath, DosPath(dir_ / "main/caller"));
}

TEST_F(PcboardSys, DamagedBoardFilesAreRunTimeErrors) {
  struct Case {
    std::string what;
    std::function<void()> damage;
    int error;
  } cases[] = {
      {"PCBOARD.DAT of 89 lines",
       [&] {
         dir_.Write("pcboard.dat",
                    testing::PcboardDat(DosPath(dir_ / "main/users"),
                                        DosPath(dir_ / "main/caller"), 89));
       },
       kErrInputPastEnd},
      {"no PCBOARD.DAT", [&] { std::filesystem::remove(dir_ / "pcboard.dat"); },
       kErrFileNotFound},
      {"user record past the file's end", [&] { PutInt16(record_, 23, 18); },
       kErrInputPastEnd},
      {"user record 0", [&] { PutInt16(record_, 23, 0); }, 63},
      {"negative user record", [&] { PutInt16(record_, 23, -17); }, 63},
      {"no user file", [&] { std::filesystem::remove(dir_ / "main/users"); },
       kErrFileNotFound},
      {"no PCBOARD.SYS", [&] { std::filesystem::remove(dir_ / "pcboard.sys"); },
       kErrFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files are rebuilt each time, because the previous case damaged them.
    WriteBoardFiles();
    c.damage();
    // Some damage edits only record_ in memory, so it is written out before reading.
    if (dir_.Exists("pcboard.sys")) WriteRecord();
    EXPECT_EQ(ErrorReading(), c.error);
    if (dir_.Exists("pcboard.sys")) {
      // Whatever fails, reading never changes PCBOARD.SYS.
      EXPECT_EQ(dir_.Read("pcboard.sys"), AsText(record_));
    }
  }
}

TEST_F(PcboardSys, GarbageRecordsEndInAnOrderlyWay) {
  // A fixed seed makes every run see the same hundred records.
  std::mt19937 random(1993);
  for (int round = 0; round < 100; ++round) {
    for (std::uint8_t& byte : record_)
      byte = static_cast<std::uint8_t>(random());
    // Even rounds plant a user record number from 0 to 19 so reading can get past the record into
    // the board and user files.
    if (round % 2 == 0)
      PutInt16(record_, 23, static_cast<std::int16_t>(round % 20));
    WriteRecord();
    caller_ = CallerInfo();
    caller_.DropFilePath = DosPath(dir_ / "pcboard.sys");
    // Reading, a run-time error or the silent end are all fine; a crash or
    // any other exception fails the test.
    try {
      Read();
    } catch (const RunTimeError&) {
    } catch (const DoorEnd&) {
    }
  }
}

TEST_F(PcboardSys, AFileThatCannotBeWrittenIsARunTimeError) {
  Read();
  caller_.LogOffRequested = 1;
  // The record write succeeds, and the caller log in a missing directory then fails.
  caller_.PcbCallersPath = dir_.path() + "/gone/CALLER";
  EXPECT_THROW(PutPcboardSys(caller_, kLogOffTime), RunTimeError);
  // Now the record itself cannot be written, so the failure comes before any logging.
  caller_.DropFilePath = dir_.path() + "/gone/PCBOARD.SYS";
  EXPECT_THROW(PutPcboardSys(caller_, kLogOffTime), RunTimeError);
}

}  // namespace
}  // namespace telvo
