/*
 * Exercises GetGtuser through a NodeDropFile whose getter first sets the port and node, as
 * start-up would, and then reads with the clock in now_. Read sets now_ before each read, and
 * ReadLine builds the caller's line from the Items defaults with overrides. The door never writes
 * this file, so no putter is given.
 */
#include "dropfiles/gtuser.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/run_time_error.h"
#include "testing/drop_file_samples.h"
#include "testing/node_drop_file.h"

namespace telvo {
namespace {

using Items = testing::GtuserItems;

const LocalTime kNow{1993, 1, 15, 14, 15, 0};  // ten minutes after logon

// The door never writes GTUSER.BBS back.
class Gtuser : public ::testing::Test {
 protected:
  CallerInfo Read(const std::string& bytes, const LocalTime& now = kNow) {
    // now_ must be set before file.Read, because the getter reads it when it runs.
    now_ = now;
    return file.Read(bytes);
  }
  CallerInfo ReadLine(const Items& items, const LocalTime& now = kNow) {
    return Read(items.Line() + "\r\n", now);
  }

  LocalTime now_ = kNow;
  // Start-up has set the port and node from the configuration.
  testing::NodeDropFile file{"GTUSER.BBS", [this](CallerInfo& caller) {
                               caller.ComPortName = "3";
                               caller.ComPort = 3;
                               caller.NodeNumber = 2;
                               GetGtuser(caller, now_);
                             }};
};

TEST_F(Gtuser, ReadsTheCallersLine) {
  const std::string line = Items().Line();
  // The line is read with CR LF, with blanks around it and a second line after it, and with no
  // line end at all.
  for (const std::string& bytes :
       {line + "\r\n", "  " + line + "  \nsecond line\n", line}) {
    const CallerInfo c = Read(bytes);
    EXPECT_EQ(c.DropFileType, kGtuserBbs);
    // The default privilege "A" gives 117 - 65 = 52.
    EXPECT_EQ(c.SecurityLevel, 52);
    EXPECT_EQ(c.FirstName, "JOHN");
    EXPECT_EQ(c.LastName, "DOE");
    EXPECT_EQ(c.FullName, "JOHN DOE");
    EXPECT_EQ(c.BaudRate, "2400");
    EXPECT_EQ(c.ColorOn, -1);
    EXPECT_EQ(c.LastDateOn, "01/15/93");
    EXPECT_EQ(c.LogonTime, "14:05");
    EXPECT_EQ(c.LogonMinute, 845);
    // This is the smaller limit, 45, less the ten minutes since 14:05.
    EXPECT_EQ(c.MinutesLeft, 35);
    EXPECT_EQ(c.IsSysop, 0);
    EXPECT_EQ(c.LocalDisplay, -1);
    EXPECT_EQ(c.ComPortName, "3");
    EXPECT_EQ(c.ComPort, 3);
    EXPECT_EQ(c.NodeNumber, 2);
  }
}

TEST_F(Gtuser, PrivilegeCharacterGivesTheSecurityLevel) {
  // '0' gives 110 - 48 = 62 and 'z' gives 123 - 122 = 1; a byte outside the digits and letters
  // gives 63.
  const std::pair<std::string, int> cases[] = {
      {"0", 62}, {"5", 57}, {"9", 53}, {"A", 52},    {"Z", 27},
      {"a", 26}, {"z", 1},  {"#", 63}, {"\xB0", 63},
  };
  for (const auto& [privilege, level] : cases) {
    SCOPED_TRACE(privilege);
    EXPECT_EQ(ReadLine({.privilege = privilege}).SecurityLevel, level);
  }
}

TEST_F(Gtuser, ItemEdgeCases) {
  // Everything after the first comma is the rate, with trailing blanks cut; LOCAL anywhere in the
  // item wins.
  const std::pair<std::string, std::string> rates[] = {
      {"19200,2400", "2400"}, {"2400", "2400"},
      {"LOCAL", "LOCAL"},     {"LOCAL,2400", "LOCAL"},
      {"9600,", ""},          {"38400,14400,ARQ", "14400,ARQ"},
  };
  for (const auto& [item, rate] : rates) {
    SCOPED_TRACE(item);
    EXPECT_EQ(ReadLine({.rate = item}).BaudRate, rate);
  }
  // ";" becomes a single blank, so the full name ends in two blanks.
  EXPECT_EQ(ReadLine({.last = ";"}).FullName, "JOHN  ");
  EXPECT_EQ(ReadLine({.terminal = "TTY"}).ColorOn, 0);
  // Only the exact upper-case ANSI turns colour on.
  EXPECT_EQ(ReadLine({.terminal = "ansi"}).ColorOn, 0);
  // Only SY standing alone between blanks marks the sysop.
  EXPECT_EQ(ReadLine({.flags = "SY"}).IsSysop, 1);
  EXPECT_EQ(ReadLine({.flags = "SYS"}).IsSysop, 0);
  // The sixth blank is looked for two characters past the fifth, so an empty
  // fifth item takes the date with it and every later item moves up one.
  const CallerInfo c = ReadLine({.terminal = ""});
  EXPECT_EQ(c.ColorOn, 0);
  EXPECT_EQ(c.LastDateOn, "60");
  EXPECT_EQ(c.MinutesLeft, -10);  // limits 45 and N, ten minutes on
}

TEST_F(Gtuser, MinutesLeftAreTheSmallerLimitLessTheMinutesSinceLogon) {
  struct Case {
    Items items;
    LocalTime now;
    int minutes_left;
  } cases[] = {
      {{}, kNow, 35},
      {{.limit_a = "30", .limit_b = "90"}, kNow, 20},
      {{.limit_a = "99999"}, kNow, 35},
      {{.logon = "14:15"}, kNow, 45},
      // No correction across midnight: a call from before it gains the day.
      {{.logon = "23:50"}, {1993, 1, 16, 0, 10, 0}, 45 + 1420},
  };
  // For a logon at 23:50 read at 0:10, the minutes since logon are 10 - 1430 = -1420, so 45 + 1420
  // are left. A limit of 99999 loses to 45 in the 64-bit comparison.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.Line());
    EXPECT_EQ(ReadLine(c.items, c.now).MinutesLeft, c.minutes_left);
  }
}

TEST_F(Gtuser, EmptyShortAndDamagedFiles) {
  EXPECT_EQ(file.ErrorReading(""), kErrInputPastEnd);
  // A line of blanks trims to empty, which has none of the nine blanks.
  EXPECT_EQ(file.ErrorReading("   \r\n"), kErrIllegalFunctionCall);
  // Eight blanks: the eighth item has no end.
  EXPECT_EQ(
      file.ErrorReading("A JOHN DOE 12 19200,2400 ANSI 01/15/93 60 45\r\n"),
      kErrIllegalFunctionCall);
  EXPECT_EQ(file.ErrorReading("A JOHN DOE\r\n"), kErrIllegalFunctionCall);
  // Twenty digits overflow even 64 bits.
  EXPECT_EQ(file.ErrorReading(Items{.limit_b = "99999999999999999999"}.Line()),
            kErrOverflow);
  // 40000 less ten minutes is 39990, over 32767.
  EXPECT_EQ(
      file.ErrorReading(Items{.limit_a = "40000", .limit_b = "40000"}.Line()),
      kErrOverflow);
  EXPECT_EQ(file.ErrorReading(std::string(70000, 'A')), kErrOutOfStringSpace);

  // No GTUSER.BBS exists under NODE2, so reading there reports File Not Found.
  EXPECT_EQ(file.ErrorReadingFrom(file.dir / "NODE2/GTUSER.BBS"),
            kErrFileNotFound);
}

}  // namespace
}  // namespace telvo
