/*
 * Tests GetChainTxt through a NodeDropFile fixture that has only a reader, so the checks cover
 * fields read and error numbers, never written text. Cases start from the sample kBoardFile and
 * change single lines with WithLines, numbered from 1.
 */
#include "dropfiles/chain_txt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "testing/drop_file_samples.h"
#include "testing/node_drop_file.h"

namespace telvo {
namespace {

using testing::JoinLines;
using testing::Lines;
using testing::WithLines;

const Lines kBoardFile = testing::SampleChainTxt();

// The door never writes CHAIN.TXT back.
class ChainTxt : public ::testing::Test {
 protected:
  // Only a reader is given, so this fixture cannot round-trip the file.
  testing::NodeDropFile file{"CHAIN.TXT", GetChainTxt};
};

TEST_F(ChainTxt, ReadsTheLinesTheDoorUses) {
  for (const std::string end : {"\r\n", "\n"}) {
    const CallerInfo c = file.Read(JoinLines(kBoardFile, end));
    EXPECT_EQ(c.DropFileType, kChainTxt);
    EXPECT_EQ(c.FullName, "JOHN DOE");
    EXPECT_EQ(c.LastDateOn, "01/15/93");
    EXPECT_EQ(c.SecurityLevel, 100);
    EXPECT_EQ(c.IsSysop, 0);
    EXPECT_EQ(c.ColorOn, -1);
    EXPECT_EQ(c.MinutesLeft, 45);
    EXPECT_EQ(c.BaudRate, "19200");
    EXPECT_EQ(c.ComPort, 2);
    EXPECT_EQ(c.TimeUsed, 12);
    EXPECT_EQ(c.Uploads, 5);
    EXPECT_EQ(c.Downloads, 12);
    EXPECT_EQ(c.NodeNumber, 1);
    EXPECT_EQ(c.LocalDisplay, -1);
    // The file gives no logon time: the minutes since logon count from
    // midnight.
    EXPECT_EQ(c.LogonTime, "");
    EXPECT_EQ(c.LogonMinute, 0);
    EXPECT_EQ(c.TimesOn, 0);
  }
}

TEST_F(ChainTxt, LineEdgeCases) {
  struct Case {
    int line;
    std::string text;
    std::function<void(const CallerInfo&)> check;
  } cases[] = {
      {3, "  JANE ROE  ",
       [](const CallerInfo& c) { EXPECT_EQ(c.FullName, "JANE ROE"); }},
      {13, "1", [](const CallerInfo& c) { EXPECT_EQ(c.IsSysop, 1); }},
      {14, "0", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {14, "", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, 0); }},
      {14, "10", [](const CallerInfo& c) { EXPECT_EQ(c.ColorOn, -1); }},
      {16, "3599", [](const CallerInfo& c) { EXPECT_EQ(c.MinutesLeft, 59); }},
      {16, "59", [](const CallerInfo& c) { EXPECT_EQ(c.MinutesLeft, 0); }},
      {16, "1966079",
       [](const CallerInfo& c) { EXPECT_EQ(c.MinutesLeft, 32767); }},
      {20, " 9600 ",
       [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "9600"); }},
      {20, "KB", [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "LOCAL"); }},
      {20, "38400 KB",
       [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "LOCAL"); }},
      {20, "kb", [](const CallerInfo& c) { EXPECT_EQ(c.BaudRate, "kb"); }},
      {25, "-61", [](const CallerInfo& c) { EXPECT_EQ(c.TimeUsed, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " \"" + c.text + "\"");
    c.check(file.Read(JoinLines(WithLines(kBoardFile, {{c.line, c.text}}))));
  }
}

TEST_F(ChainTxt, ShortMissingAndDamagedFiles) {
  // No length check: what the file lacks reads as empty.
  const CallerInfo c = file.Read("17\r\nJD\r\nJOHN DOE");
  EXPECT_EQ(c.FullName, "JOHN DOE");
  EXPECT_EQ(c.SecurityLevel, 0);
  EXPECT_EQ(c.MinutesLeft, 0);
  EXPECT_EQ(c.BaudRate, "");
  // An empty file is no error: every field reads as empty.
  EXPECT_EQ(file.ErrorReading(""), 0);

  for (const auto& [line, text] :
       {std::pair{11, "2147483648"}, std::pair{13, "32768"},
        std::pair{16, "1966080"}, std::pair{21, "-32769"},
        std::pair{25, "99999999999999999999"}, std::pair{29, "3000000000"}}) {
    EXPECT_EQ(
        file.ErrorReading(JoinLines(WithLines(kBoardFile, {{line, text}}))),
        kErrOverflow)
        << "line " << line;
  }
  EXPECT_EQ(file.ErrorReading(JoinLines(
                WithLines(kBoardFile, {{5, std::string(70000, '9')}}))),
            kErrOutOfStringSpace);

  // A path in a node directory that holds no file.
  EXPECT_EQ(file.ErrorReadingFrom(file.dir / "NODE2/CHAIN.TXT"),
            kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
