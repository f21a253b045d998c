#include "dropfiles/gtuser.h"

#include <gtest/gtest.h>

#include <string>

#include "lowlevel/run_time_error.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

// The items of a caller's line as a board writes it, changed one at a time.
struct Items {
  std::string privilege = "A";
  std::string first = "JOHN", last = "DOE", calls = "12", rate = "19200,2400";
  std::string terminal = "ANSI", last_on = "01/15/93", limit_a = "60",
              limit_b = "45";
  std::string flags = "N", logon = "14:05";

  std::string Line() const {
    return privilege + " " + first + " " + last + " " + calls + " " + rate +
           " " + terminal + " " + last_on + " " + limit_a + " " + limit_b +
           " " + flags + " " + logon;
  }
};

const LocalTime kNow{1993, 1, 15, 14, 15, 0};  // ten minutes after logon

class Gtuser : public ::testing::Test {
 protected:
  // The board wrote the name in lower case; the configuration names it in
  // upper. Start-up has set the port and node from the configuration.
  CallerInfo Read(const std::string& bytes, const LocalTime& now = kNow) {
    dir_.Write("gtuser.bbs", bytes);
    CallerInfo caller;
    caller.DropFilePath = dir_.path() + "/GTUSER.BBS";
    caller.ComPortName = "3";
    caller.ComPort = 3;
    caller.NodeNumber = 2;
    GetGtuser(caller, now);
    EXPECT_EQ(dir_.Read("gtuser.bbs"), bytes);  // never written
    return caller;
  }
  CallerInfo ReadLine(const Items& items, const LocalTime& now = kNow) {
    return Read(items.Line() + "\r\n", now);
  }
  int ErrorReading(const std::string& bytes) {
    try {
      Read(bytes);
    } catch (const RunTimeError& error) {
      EXPECT_EQ(dir_.Read("gtuser.bbs"), bytes);
      return error.number();
    }
    return 0;
  }

  testing::TempDir dir_;
};

TEST_F(Gtuser, ReadsTheCallersLine) {
  const std::string line = Items().Line();
  for (const std::string& bytes :
       {line + "\r\n", "  " + line + "  \nsecond line\n", line}) {
    const CallerInfo c = Read(bytes);
    EXPECT_EQ(c.DropFileType, kGtuserBbs);
    EXPECT_EQ(c.SecurityLevel, 52);
    EXPECT_EQ(c.FirstName, "JOHN");
    EXPECT_EQ(c.LastName, "DOE");
    EXPECT_EQ(c.FullName, "JOHN DOE");
    EXPECT_EQ(c.BaudRate, "2400");
    EXPECT_EQ(c.ColorOn, -1);
    EXPECT_EQ(c.LastDateOn, "01/15/93");
    EXPECT_EQ(c.LogonTime, "14:05");
    EXPECT_EQ(c.LogonMinute, 845);
    EXPECT_EQ(c.MinutesLeft, 35);
    EXPECT_EQ(c.IsSysop, 0);
    EXPECT_EQ(c.LocalDisplay, -1);
    EXPECT_EQ(c.ComPortName, "3");
    EXPECT_EQ(c.ComPort, 3);
    EXPECT_EQ(c.NodeNumber, 2);
  }
}

TEST_F(Gtuser, PrivilegeCharacterGivesTheSecurityLevel) {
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
  const std::pair<std::string, std::string> rates[] = {
      {"19200,2400", "2400"}, {"2400", "2400"},
      {"LOCAL", "LOCAL"},     {"LOCAL,2400", "LOCAL"},
      {"9600,", ""},          {"38400,14400,ARQ", "14400,ARQ"},
  };
  for (const auto& [item, rate] : rates) {
    SCOPED_TRACE(item);
    EXPECT_EQ(ReadLine({.rate = item}).BaudRate, rate);
  }
  EXPECT_EQ(ReadLine({.last = ";"}).FullName, "JOHN  ");
  EXPECT_EQ(ReadLine({.terminal = "TTY"}).ColorOn, 0);
  EXPECT_EQ(ReadLine({.terminal = "ansi"}).ColorOn, 0);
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.Line());
    EXPECT_EQ(ReadLine(c.items, c.now).MinutesLeft, c.minutes_left);
  }
}

TEST_F(Gtuser, EmptyShortAndDamagedFiles) {
  EXPECT_EQ(ErrorReading(""), kErrInputPastEnd);
  EXPECT_EQ(ErrorReading("   \r\n"), kErrIllegalFunctionCall);
  // Eight blanks: the eighth item has no end.
  EXPECT_EQ(ErrorReading("A JOHN DOE 12 19200,2400 ANSI 01/15/93 60 45\r\n"),
            kErrIllegalFunctionCall);
  EXPECT_EQ(ErrorReading("A JOHN DOE\r\n"), kErrIllegalFunctionCall);
  EXPECT_EQ(ErrorReading(Items{.limit_b = "99999999999999999999"}.Line()),
            kErrOverflow);
  EXPECT_EQ(ErrorReading(Items{.limit_a = "40000", .limit_b = "40000"}.Line()),
            kErrOverflow);
  EXPECT_EQ(ErrorReading(std::string(70000, 'A')), kErrOutOfStringSpace);

  CallerInfo caller;
  caller.DropFilePath = dir_.path() + "/NODE2/GTUSER.BBS";
  try {
    GetGtuser(caller, kNow);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrFileNotFound);
  }
}

}  // namespace
}  // namespace telvo
