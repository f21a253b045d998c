/*
 * Checks the exact text of both log line forms, including signed numbers, and that appending
 * extends an existing log without creating a second file.
 */
#include "screen/error_log.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace telvo {
namespace {

TEST(ErrorLog, LineFormsKeepTheirBlanks) {
  LocalTime when{2026, 3, 7, 9, 5, 2};
  // Number 53 becomes " 53 " between "# " and " in Line", which gives two blanks on each side.
  EXPECT_EQ(ErrorLogLine(ErrorLogForm::kReported, 53, 0, when),
            "Hingeway: ERROR #  53  in Line 0  ON 03-07-2026 AT 09:05:02");
  EXPECT_EQ(ErrorLogLine(ErrorLogForm::kPendingAtExit, 53, 1200, when),
            "Hingeway: ERROR #  53  AT LINE  1200  ON 03-07-2026 AT 09:05:02");
  // Negative values lose their leading blank.
  EXPECT_EQ(ErrorLogLine(ErrorLogForm::kReported, -1, -2, when),
            "Hingeway: ERROR # -1  in Line-2  ON 03-07-2026 AT 09:05:02");
}

TEST(ErrorLog, AppendsFoundCaseInsensitivelyAndNeverTruncates) {
  testing::TempDir dir;
  dir.Enter();
  // An existing log in lower case must be found and appended to rather than replaced.
  dir.Write("hingex.err", "old entry\r\n");
  ASSERT_TRUE(AppendErrorLog("first"));
  ASSERT_TRUE(AppendErrorLog("second"));
  EXPECT_EQ(dir.Read("hingex.err"), "old entry\r\nfirst\r\nsecond\r\n");
  // No upper-case copy is created beside the existing file.
  EXPECT_FALSE(dir.Exists("HINGEX.ERR"));
}

}  // namespace
}  // namespace telvo
