/*
 * Runs RunCall in a temporary directory with failing or ending calls, and checks the local screen,
 * the log file HINGEX.ERR, the bell count and the recording line afterwards.
 */
#include "framework/run_call.h"

#include <gtest/gtest.h>

#include "errors/door_end.h"
#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

class RunCallTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Enter(); }

  std::string Screen() {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += call.Row(row) + "\n";
    return text;
  }

  testing::TempDir dir;
  testing::TestDoor call;
};

TEST_F(RunCallTest, FrameworkFailureShowsTheBannerLogsAndReleasesTheLine) {
  // A remote call, so the test can see that the line is closed and that nothing was sent to the
  // caller.
  RecordingLine& line = call.GoRemote();
  const int status = RunCall(call.door, [](Door&) {
    UnderTrap(ErrorTrap::kFramework, [] {
      throw RunTimeError(kErrFileNotFound, "TELVO.CFG: No such file");
    });
  });
  EXPECT_EQ(status, 0);
  // A big-letter banner leaves full blocks (219) at column 15 on row 8 or row 9.
  EXPECT_EQ(call.console.CellAt(8, 15).ch == 219 ||
                call.console.CellAt(9, 15).ch == 219,
            true);
  EXPECT_NE(Screen().find("File not found  Aborting......."),
            std::string::npos);
  EXPECT_NE(Screen().find("TELVO.CFG: No such file"), std::string::npos);
  EXPECT_EQ(
      dir.Read("HINGEX.ERR")
          .rfind("Hingeway: ERROR #  53  in Line 0  ON 12-12-2026 AT 10:00:0",
                 0),
      0u);
  EXPECT_EQ(line.closes(), 1);
  // Nothing of the failure reached the caller.
  EXPECT_EQ(line.sent(), "");
}

TEST_F(RunCallTest, ReporterFailureHasNoBannerAndTwoFailuresLogTwoLines) {
  // The same door runs twice; each failure appends its own log line, so the file ends with two
  // line ends.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(RunCall(call.door,
                      [](Door&) {
                        UnderTrap(ErrorTrap::kReporter,
                                  [] { throw RunTimeError(71, "odd"); });
                      }),
              0);
  }
  EXPECT_NE(Screen().find("Undefined error"), std::string::npos);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col)
      EXPECT_NE(call.console.CellAt(row, col).ch, 219);
  }
  const std::string log = dir.Read("HINGEX.ERR");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_EQ(log.rfind("Hingeway: ERROR #  71  in Line 0  ON", 0), 0u);
}

TEST_F(RunCallTest, ShortDropFileAndOrdinaryEndings) {
  EXPECT_EQ(RunCall(call.door,
                    [](Door&) {
                      throw DropFileTooShort{"/BBS/DOOR.SYS", 3};
                    }),
            0);
  EXPECT_NE(Screen().find("Error reading /BBS/DOOR.SYS"), std::string::npos);
  EXPECT_EQ(call.console.BellCount(), 1u);
  // A short drop file is reported on screen with one bell but writes no log file.
  EXPECT_FALSE(dir.Exists("HINGEX.ERR"));

  // A DoorEnd thrown by the call gives its own status, 62 for kExitLoggedOff, rather than 0.
  EXPECT_EQ(RunCall(call.door, [](Door&) { throw DoorEnd{kExitLoggedOff}; }),
            62);
}

}  // namespace
}  // namespace telvo
