/*
 * Tests ReadBbsdevDrp and GetBbsdevDrp against a nineteen-line sample, mostly changing one line at
 * a time. Read parses bytes at a fixed local time and UTC moment, and ReadWith swaps one 1-based
 * line of the sample and joins the lines with CR LF. The tests cover a full socket call read from
 * a file, the other connection kinds, how level, node and flags map, minutes left from the logoff
 * time, and newer minor versions and LF endings. They also check that each damaged file throws
 * with the expected error number and line.
 */
#include "dropfiles/bbsdev_drp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "testing/door_sys_fixture.h"
#include "testing/node_drop_file.h"

namespace telvo {
namespace {

using testing::JoinCrLf;

// The same moment as kUtcNow taken as local time, so the logon time comes out as 10:00 and the
// date as 12-12-26.
const LocalTime kNow{2026, 12, 12, 10, 0, 0};
constexpr std::int64_t kUtcNow = 1797069600;  // 2026-12-12 10:00:00 UTC

// A BBSDEV.DRP for a caller on socket 5 (index 0 is line 1).
std::vector<std::string> SampleDrp() {
  return {"1.0",
          "socket",
          "5",
          "Ann Lee",
          "u-7f3a",
          "80",
          "25",
          "Y",
          "N",
          "",
          "2026-12-12T11:30:45Z",
          "UTF-8",
          "en-US",
          "Harbor 3.1",
          "Harbor Light",
          "Bob",
          "40",
          "3",
          "Y"};
}

CallerInfo Read(const std::string& bytes, std::int64_t utc_now = kUtcNow) {
  CallerInfo caller;
  ReadBbsdevDrp(caller, bytes, "BBSDEV.DRP", kNow, utc_now);
  return caller;
}

// line is 1-based, as in the file.
CallerInfo ReadWith(int line, const std::string& value) {
  std::vector<std::string> lines = SampleDrp();
  lines[line - 1] = value;
  return Read(JoinCrLf(lines));
}

TEST(BbsdevDrp, ReadsASocketCallFromTheFile) {
  testing::NodeDropFile file("BBSDEV.DRP", [](CallerInfo& caller) {
    GetBbsdevDrp(caller, kNow, kUtcNow);
  });
  const CallerInfo caller = file.Read(JoinCrLf(SampleDrp()));
  EXPECT_EQ(caller.DropFileType, kBbsdevDrp);
  EXPECT_EQ(caller.CommType, kCommPlain);
  EXPECT_EQ(caller.CommHandle, 5);
  EXPECT_EQ(caller.ComPort, 1);
  EXPECT_EQ(caller.BaudRate, "SOCKET");
  EXPECT_EQ(caller.FullName, "Ann Lee");
  EXPECT_EQ(caller.Alias, "Ann Lee");
  EXPECT_EQ(caller.FirstName, "Ann");
  EXPECT_EQ(caller.SecurityLevel, 40);
  EXPECT_EQ(caller.IsSysop, 0);
  EXPECT_EQ(caller.NodeNumber, 3);
  EXPECT_EQ(caller.HasAnsi, -1);
  EXPECT_EQ(caller.ColorOn, -1);
  EXPECT_EQ(caller.LocalDisplay, -1);
  EXPECT_EQ(caller.Charset, CharacterSet::kUtf8);
  EXPECT_EQ(caller.PageLength, 25);
  EXPECT_EQ(caller.DropBbsName, "Harbor Light");
  EXPECT_EQ(caller.DropSysopName, "Bob");
  // 90 minutes and 45 seconds to the logoff time, rounded down.
  EXPECT_EQ(caller.MinutesLeft, 90);
  EXPECT_EQ(caller.LogonTime, "10:00");
  EXPECT_EQ(caller.LastDateOn, "12-12-26");
}

TEST(BbsdevDrp, ConnectionsOtherThanASocket) {
  std::vector<std::string> lines = SampleDrp();
  lines[1] = "stdio";
  lines[2] = "";
  CallerInfo caller = Read(JoinCrLf(lines));
  EXPECT_EQ(caller.CommType, kCommPlain);
  EXPECT_EQ(caller.CommHandle, -1);
  EXPECT_EQ(caller.BaudRate, "STDIO");

  lines[1] = "local";
  caller = Read(JoinCrLf(lines));
  EXPECT_EQ(caller.BaudRate, "LOCAL");
  EXPECT_EQ(caller.ComPort, 0);

  // Each serial name must throw UnsupportedCommType carrying the name as written.
  for (const char* serial : {"serial", "winserial", "uart", "fossil"}) {
    lines[1] = serial;
    try {
      Read(JoinCrLf(lines));
      ADD_FAILURE() << serial << " was taken";
    } catch (const UnsupportedCommType& refused) {
      EXPECT_EQ(refused.comm_type, serial);
      EXPECT_EQ(refused.supported, "local, stdio or socket");
    }
  }
}

TEST(BbsdevDrp, LevelNodeAndFlags) {
  // The last row is too large for 64 bits. Digits holds it at the uint64 maximum, and TakeLevel
  // clamps that to the int32 maximum.
  const struct {
    std::string level;
    std::int32_t security;
    std::int16_t sysop;
  } levels[] = {
      {"sysop", 255, 1},
      {"cosysop", 254, 0},
      {"0", 0, 0},
      {"99999999999999999999999", 2147483647, 0},
  };
  for (const auto& c : levels) {
    const CallerInfo caller = ReadWith(17, c.level);
    EXPECT_EQ(caller.SecurityLevel, c.security) << c.level;
    EXPECT_EQ(caller.IsSysop, c.sysop) << c.level;
  }
  // Node 0 is taken as node 1.
  EXPECT_EQ(ReadWith(18, "0").NodeNumber, 1);
  EXPECT_EQ(ReadWith(8, "N").HasAnsi, 0);
  EXPECT_EQ(ReadWith(8, "N").ColorOn, 0);
  EXPECT_EQ(ReadWith(19, "N").LocalDisplay, 0);
  // A one-word alias is its own first name; a name outside CP437 keeps its
  // length.
  EXPECT_EQ(ReadWith(4, "Zo\xC3\xAB").FirstName, "Zo\x89");
  EXPECT_EQ(ReadWith(4, "\xD0\x98\xD0\xB2 K").FullName, "?? K");
  // The charset name is matched without regard to case, and a name the door does not know falls
  // back to kAscii.
  EXPECT_EQ(ReadWith(12, "ibm437").Charset, CharacterSet::kCp437);
  EXPECT_EQ(ReadWith(12, "ISO-8859-5").Charset, CharacterSet::kAscii);
}

TEST(BbsdevDrp, TimeLeftComesFromTheLogoffTimeInUtc) {
  // 59 seconds left round down to 0 and exactly 60 give 1. With utc_now a minute later, 870
  // minutes become 869, and a date years away caps at 32767.
  const struct {
    const char* logoff;
    std::int64_t utc_now;
    std::int16_t minutes;
  } cases[] = {
      {"", kUtcNow, kMinutesWithoutLogoff},
      {"2026-12-12T10:00:59Z", kUtcNow, 0},
      {"2026-12-12T10:01:00Z", kUtcNow, 1},
      {"2026-12-12T09:59:00Z", kUtcNow, 0},  // already past
      {"2026-12-13T00:30:00Z", kUtcNow + 60, 869},
      {"2031-01-01T00:00:00Z", kUtcNow, 32767},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = SampleDrp();
    lines[10] = c.logoff;
    EXPECT_EQ(Read(JoinCrLf(lines), c.utc_now).MinutesLeft, c.minutes)
        << c.logoff;
  }
}

TEST(BbsdevDrp, NewerMinorVersionsMayHaveMoreLinesAndLfAlone) {
  std::vector<std::string> lines = SampleDrp();
  // Only the major version must be 1, and a twentieth line is never read.
  lines[0] = "1.12";
  lines.push_back("a line of version 1.12");
  EXPECT_EQ(Read(JoinCrLf(lines)).FullName, "Ann Lee");
  std::string lf = JoinCrLf(SampleDrp());
  // The same file with LF alone as the line end.
  std::erase(lf, '\r');
  EXPECT_EQ(Read(lf).FullName, "Ann Lee");
}

TEST(BbsdevDrp, DamagedFilesNameTheLineAndTheReason) {
  const std::string good = JoinCrLf(SampleDrp());
  auto with = [](int line, const std::string& value) {
    std::vector<std::string> lines = SampleDrp();
    lines[line - 1] = value;
    return JoinCrLf(lines);
  };
  const struct {
    const char* what;
    std::string bytes;
    int number, line;
  } cases[] = {
      {"empty", "", kErrInputPastEnd, 1},
      {"too short", good.substr(0, good.find("80\r\n")), kErrInputPastEnd, 6},
      {"another major version", with(1, "2.0"), kErrIllegalFunctionCall, 1},
      {"no version", with(1, "one"), kErrIllegalFunctionCall, 1},
      {"a byte-order mark", "\xEF\xBB\xBF" + good, kErrIllegalFunctionCall, 1},
      {"a bare CR", with(4, "Ann\rLee"), kErrIllegalFunctionCall, 4},
      {"bad UTF-8", with(15, "Harbor \xFF"), kErrIllegalFunctionCall, 15},
      {"an unknown connection", with(2, "modem"), kErrIllegalFunctionCall, 2},
      {"a socket without a descriptor", with(3, ""), kErrTypeMismatch, 3},
      {"an empty alias", with(4, ""), kErrIllegalFunctionCall, 4},
      {"an empty user key", with(5, " "), kErrIllegalFunctionCall, 5},
      {"a width of 0", with(6, "0"), kErrOverflow, 6},
      {"a height too large", with(7, "65536"), kErrOverflow, 7},
      {"ANSI neither Y nor N", with(8, "yes"), kErrIllegalFunctionCall, 8},
      {"a local logoff time", with(11, "2026-12-12T11:30:00"),
       kErrIllegalFunctionCall, 11},
      {"no such day", with(11, "2026-02-30T11:30:00Z"), kErrIllegalFunctionCall,
       11},
      {"an empty board name", with(15, ""), kErrIllegalFunctionCall, 15},
      {"a level that is not a number", with(17, "high"), kErrTypeMismatch, 17},
      {"a node beyond the door's", with(18, "40000"), kErrOverflow, 18},
      {"a negative node", with(18, "-1"), kErrTypeMismatch, 18},
      {"local display missing", with(19, ""), kErrIllegalFunctionCall, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Read(c.bytes);
      ADD_FAILURE() << "read without complaint";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_EQ(error.location(), c.line);
      // The detail must name the file and the line in the form "BBSDEV.DRP line N: ".
      EXPECT_NE(error.detail().find("BBSDEV.DRP line " +
                                    std::to_string(c.line) + ": "),
                std::string::npos)
          << error.detail();
    }
  }
}

}  // namespace
}  // namespace telvo
