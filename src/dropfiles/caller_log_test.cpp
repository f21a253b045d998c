/*
 * Checks the caller-log record format, the log-off lines, the per-node log name, and that an
 * append lands after the last whole record of an existing log.
 */
#include "dropfiles/caller_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors/run_time_error.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using testing::TempDir;

// The fields run year, month, day, hour, minute, second, as the expected 01-15-93 (14:05) below
// shows.
constexpr LocalTime kJanuary15{1993, 1, 15, 14, 5, 30};

CallerInfo JohnDoe() {
  CallerInfo caller;
  caller.DoorName = "Telvo";
  caller.TimeUsed = 15;
  caller.NodeNumber = 1;
  caller.FullName = "JOHN DOE";
  return caller;
}

TEST(CallerLog, RecordsAreSixtyTwoCharactersAndCrLf) {
  const std::string long_text(70, 'x');
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"", std::string(62, ' ') + "\r\n"},
      {"abc", "abc" + std::string(59, ' ') + "\r\n"},
      {long_text, std::string(62, 'x') + "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(CallerLogRecord(c.text), c.expected);
}

TEST(CallerLog, LogOffLinesNameTheDoorMinutesAndCaller) {
  auto texts = LogOffTexts(JohnDoe(), kJanuary15);
  EXPECT_EQ(texts[0], "      Logged off from (Telvo)");
  EXPECT_EQ(texts[1], "      Minutes Used: 15");
  EXPECT_EQ(texts[2], "01-15-93 (14:05) (1) JOHN DOE Off Normally");
  EXPECT_EQ(texts[3], std::string(62, '*'));

  CallerInfo other = JohnDoe();
  other.TimeUsed = -3;
  other.NodeNumber = 0;
  // The blanks around the name are trimmed in the log line.
  other.FullName = "  JANE ROE ";
  texts = LogOffTexts(other, LocalTime{2007, 11, 3, 9, 7, 0});
  // A negative count keeps its sign with no blank, where 15 above got a leading blank.
  EXPECT_EQ(texts[1], "      Minutes Used:-3");
  EXPECT_EQ(texts[2], "11-03-07 (09:07) (0) JANE ROE Off Normally");
}

TEST(CallerLog, EachNodeHasItsOwnLog) {
  EXPECT_EQ(CallerLogPath("C:\\PCB\\CALLER", 2), "C:\\PCB\\CALLER2");
  EXPECT_EQ(CallerLogPath("C:\\PCB\\CALLER", 12), "C:\\PCB\\CALLER12");
  EXPECT_EQ(CallerLogPath("C:\\PCB\\CALLER", 0), "C:\\PCB\\CALLER");
  EXPECT_EQ(CallerLogPath("C:\\PCB\\CALLER", -1), "C:\\PCB\\CALLER");
}

TEST(CallerLog, ALogOffAddsFourRecordsAfterTheLastWholeOne) {
  TempDir dir;
  std::filesystem::create_directory(dir / "main");
  CallerInfo caller = JohnDoe();
  caller.NodeNumber = 2;
  caller.DoorName = std::string(70, 'D');  // cut at 62 in the log
  caller.PcbCallersPath = dir.path() + "\\MAIN\\CALLER";
  std::string expected;
  for (const std::string& text : LogOffTexts(caller, kJanuary15)) {
    expected += CallerLogRecord(text);
  }
  // Four records of 64 bytes each.
  ASSERT_EQ(expected.size(), 256u);
  // The 23-character prefix leaves room for 39 of the 70 letters, and the closing parenthesis is
  // cut off.
  EXPECT_EQ(expected.substr(0, 64),
            "      Logged off from (" + std::string(39, 'D') + "\r\n");

  const std::string earlier = CallerLogRecord("01-15-93 (13:50) (2) JANE ROE");
  struct Case {
    std::string before;  // the log as the board left it
    std::string kept;    // what stays of it
  } cases[] = {
      {earlier + earlier, earlier + earlier},
      // A record torn by a crash is overwritten.
      {earlier + earlier.substr(0, 30), earlier},
  };
  // Each case rewrites the log before appending, so the cases do not see each other's records. In
  // the second case, the 30 torn bytes end up under the first new record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.size());
    dir.Write("main/caller2", c.before);
    AppendLogOff(caller, kJanuary15);
    EXPECT_EQ(dir.Read("main/caller2"), c.kept + expected);
  }
  // Node 0 writes the base name itself, made under the name given when the
  // board has not made it yet.
  caller.NodeNumber = 0;
  AppendLogOff(caller, kJanuary15);
  // A new file holds just the four records.
  EXPECT_EQ(dir.Read("main/CALLER").size(), 256u);
  EXPECT_FALSE(dir.Exists("main/caller0"));

  caller.PcbCallersPath = dir.path() + "/gone/CALLER";
  // A path through a missing directory cannot be opened, so the append throws.
  EXPECT_THROW(AppendLogOff(caller, kJanuary15), RunTimeError);
}

}  // namespace
}  // namespace telvo
