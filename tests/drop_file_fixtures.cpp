/*
 * Describes, for each of nine drop-file formats, the call a board hands the door. Each Family has
 * a name and a board function. For a remote or local call at a given moment, that function returns
 * the node files to write (the drop file and any user file, caller log or config beside it) and
 * the values the door must show: port, status line, level, colour, first name, minutes left and
 * logon minute. Its after function gives the node files expected once the door has returned to the
 * board or logged the caller off, worked out from the call's times with TimeLeftAt and TimeUsedAt.
 * The damages function lists spoilt files, each with the message and number the door is expected
 * to end with. Families gathers them all once.
 */
#include "drop_file_fixtures.h"

#include <cstdio>
#include <initializer_list>
#include <random>
#include <utility>

#include "dropfiles/binary_record.h"
#include "testing/door_sys_fixture.h"
#include "testing/drop_file_samples.h"
#include "testing/pcboard_samples.h"

namespace telvo::e2e {
namespace {

using telvo::testing::AsText;
using telvo::testing::Bytes;
using telvo::testing::DosPath;
using telvo::testing::JoinCrLf;
using telvo::testing::Lines;
using telvo::testing::WithLines;
using OfStart = std::function<int(int start_minute)>;

// 1440: added to a clock reading that has passed midnight since the door started.
constexpr int kMinutesPerDay = 24 * 60;

Bytes AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Keeps the last two digits, zero-padded: 1993 gives "93" and 7 gives "07".
std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

// 9 * 60 + 40 = 580 gives "09:40".
std::string HoursMinutes(int minute_of_day) {
  return TwoDigits(minute_of_day / 60) + ":" + TwoDigits(minute_of_day % 60);
}

// A minutes value that does not depend on when the door started.
OfStart Fixed(int value) {
  return [value](int) { return value; };
}

// The logon minute is the minute the door started, so no time has passed between logon and start.
int DoorStart(int start_minute) { return start_minute; }

// Bytes of no text file: more than a line may hold and no line end in them.
std::string BinaryGarbage() {
  // A fixed seed gives the same 70 KiB on every run, so the expected error does not change from
  // run to run.
  std::mt19937 random(1993);
  std::string bytes(70 * 1024, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random() % 256);
    if (c == '\r' || c == '\n') c = '\0';
  }
  return bytes;
}

// PCBoard's caller-log record: the line cut or padded to 62, then CR LF.
std::string LogRecord(const std::string& text) {
  // Every record is 64 bytes: a 70-character text loses its last 8, and "x" gets 61 blanks after
  // it.
  std::string record = text.substr(0, 62);
  record.resize(62, ' ');
  return record + "\r\n";
}

// The four records a log-off from inside the door adds to the caller log.
std::string LogOffRecords(int minutes_used, int node, const std::string& name,
                          const Moment& at) {
  // A Moment in 2026 gives the year as "26".
  const std::string date =
      TwoDigits(at.month) + "-" + TwoDigits(at.day) + "-" + TwoDigits(at.year);
  // A negative count gets no blank after the colon: 12 gives "Minutes Used: 12", -3 gives "Minutes
  // Used:-3". The last record is 62 asterisks.
  return LogRecord("      Logged off from (Telvo)") +
         LogRecord(
             "      Minutes Used:" + std::string(minutes_used < 0 ? "" : " ") +
             std::to_string(minutes_used)) +
         LogRecord(date + " (" + HoursMinutes(at.MinuteOfDay()) + ") (" +
                   std::to_string(node) + ") " + name + " Off Normally") +
         LogRecord(std::string(62, '*'));
}

// The PCBOARD.SYS a log-off leaves: the four switches and the sysop flag as
// the call ends, blanks after them, so that PCBoard sees the caller gone.
std::string LogOffPcboardSys(const std::string& read) {
  // From a record of at least 9 bytes this gives 128 bytes, whatever came after its ninth byte.
  return read.substr(0, 9) + std::string(119, ' ');
}

// The day number USERS.SYS keeps for the last call: years of 365.25 days and
// no leap day within the year.
std::int16_t UsersDayNumber(const Moment& at) {
  // The days before each month in a year of 365 days.
  static constexpr int kDaysBefore[] = {0,   31,  59,  90,  120, 151,
                                        181, 212, 243, 273, 304, 334};
  // For 28 November 2026: (2026 * 36525 - 69397500) / 100 = 46021 after integer division, plus 304
  // and 28, gives 46353.
  const long long days =
      (static_cast<long long>(at.year) * 36525 - 69397500) / 100 + at.day +
      kDaysBefore[at.month - 1];
  // Only the low 16 bits are kept, so 46353 is stored as -19183.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(days & 0xFFFF));
}

// Takes the record by value, so the caller's copy is left as it was; the value goes in through
// PutInt16.
std::string WithInt16(std::string bytes, std::size_t offset,
                      std::int16_t value) {
  Bytes record = AsBytes(bytes);
  PutInt16(record, offset, value);
  return AsText(record);
}

// Overwrites exactly text.size() bytes, so the record keeps its length and every later offset
// stays where it was.
std::string WithText(std::string bytes, std::size_t offset,
                     const std::string& text) {
  return bytes.replace(offset, text.size(), text);
}

// ---------------------------------------------------------------- DOOR.SYS

Family DoorSys() {
  // The board's side of a DOOR.SYS call: the sample with its port line set and node 3, read by the
  // door from "door.sys".
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    Lines lines = telvo::testing::SampleDoorSys();
    // COM0: names the local console; COM2: is a caller on port 2.
    lines[0] = kind == CallKind::kRemote ? "COM2:" : "COM0:";
    lines[3] = "3";  // node
    BoardCall call;
    call.drop_file = "door.sys";
    call.files = {{"DOOR.SYS", JoinCrLf(lines)}};
    call.port = 2;
    call.status_who = kind == CallKind::kRemote ? "3 (38400E) JOHN Q DOE"
                                                : "3 (LOCAL) JOHN Q DOE";
    call.level = 50;
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(45);
    call.logon_minute = Fixed(9 * 60 + 40);
    call.after = [lines](Leaving, const CallTimes& t) {
      // The date goes back as mm-dd-yy, the minutes as they are left.
      return NodeFiles{
          {"DOOR.SYS",
           JoinCrLf(WithLines(
               lines, {{17, "11-28-26"},
                       {19, std::to_string(TimeLeftAt(45, t.start_minute,
                                                      t.reckon_minute))}}))}};
    };
    return call;
  };
  // Every damage writes the files it names and expects the door to end with the given message and
  // number.
  auto damages = [](const BoardCall& remote, const std::string&) {
    const Lines lines = telvo::testing::SampleDoorSys();
    const std::string whole = remote.files.at("DOOR.SYS");
    std::mt19937 random(52);
    // Unlike BinaryGarbage, these 3000 bytes keep any CR and LF the seeded generator gives.
    std::string garbage(3000, '\0');
    for (char& c : garbage) c = static_cast<char>(random() % 256);
    // The truncated case keeps the first half of the remote call's DOOR.SYS, cutting it off
    // partway through.
    return std::vector<Damage>{
        {"too short", {{"DOOR.SYS", "COM2:\r\n"}}, "Error reading DOOR.SYS", 0},
        {"truncated",
         {{"DOOR.SYS", whole.substr(0, whole.size() / 2)}},
         "Input Past End",
         62},
        {"binary garbage", {{"DOOR.SYS", garbage}}, "Aborting", -1},
        {"minutes out of range",
         {{"DOOR.SYS",
           JoinCrLf(WithLines(lines, {{1, "COM2:"}, {19, "40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"DoorSys", board, damages};
}

// ------------------------------------------------------------ USERINFO.DAT

// USERINFO.DAT as its board writes it; line 2 the rate (LOCAL at the console).
Lines UserinfoLines(CallKind kind) {
  return {"JOHN DOE",
          kind == CallKind::kRemote ? "14400" : "LOCAL",
          "SPRINGFIELD, IL",
          "N",
          "Y",
          "10:15",
          "217-555-0142",
          "35",
          "1",
          "01/14/93",
          "NORMAL",
          "",
          "0",
          "0",
          "JD",
          "24",
          "Z",
          "F"};
}

Family UserinfoDat() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    // The DOOR.SYS beside it names COM1 and an ordinary modem; USERINFO.DAT
    // tells better about name, rate, error correction, logon and minutes.
    const Lines door_sys =
        WithLines(telvo::testing::SampleDoorSys(),
                  {{1, "COM1:"}, {4, "4"}, {15, "75"}, {38, "N"}});
    const Lines userinfo = UserinfoLines(kind);
    BoardCall call;
    call.drop_file = "USERINFO.DAT";
    call.files = {{"DOOR.SYS", JoinCrLf(door_sys)},
                  {"USERINFO.DAT", JoinCrLf(userinfo)}};
    call.port = 1;
    call.status_who = kind == CallKind::kRemote ? "4 (14400E) JOHN DOE"
                                                : "4 (LOCAL) JOHN DOE";
    call.level = 75;
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(35);
    call.logon_minute = Fixed(10 * 60 + 15);
    call.after = [door_sys, userinfo](Leaving, const CallTimes& t) {
      // Only DOOR.SYS goes back, with what USERINFO.DAT said in it.
      return NodeFiles{
          {"DOOR.SYS",
           JoinCrLf(WithLines(
               door_sys, {{10, "JOHN DOE"},
                          {17, "11-28-26"},
                          {19, std::to_string(TimeLeftAt(35, t.start_minute,
                                                         t.reckon_minute))},
                          {36, "JD"},
                          {38, "Y"},
                          {39, "N"},
                          {44, "10:15"}}))},
          {"USERINFO.DAT", JoinCrLf(userinfo)}};
    };
    return call;
  };
  auto damages = [](const BoardCall& remote, const std::string&) {
    const std::string door_sys = remote.files.at("DOOR.SYS");
    return std::vector<Damage>{
        {"DOOR.SYS too short",
         {{"DOOR.SYS", "COM1:\r\n"}},
         "Error reading DOOR.SYS",
         0},
        {"DOOR.SYS truncated",
         {{"DOOR.SYS", door_sys.substr(0, door_sys.size() / 2)}},
         "Input Past End",
         62},
        {"binary garbage",
         {{"USERINFO.DAT", BinaryGarbage()}},
         "Out of String Space",
         14},
        {"minutes out of range",
         {{"USERINFO.DAT", JoinCrLf(WithLines(UserinfoLines(CallKind::kRemote),
                                              {{8, "40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"UserinfoDat", board, damages};
}

// ------------------------------------------------------------ DORINFOx.DEF

// A DORINFO4.DEF for a caller on COM3 (COM0 at the console). The board name
// carries trailing blanks; colour is off.
Lines DorinfoLines(CallKind kind) {
  // The board name has two trailing blanks here; the file written back drops them.
  return WithLines(telvo::testing::SampleDorinfoDef(),
                   {{1, "TELVO TEST BBS  "},
                    {4, kind == CallKind::kRemote ? "COM3" : "COM0"},
                    {10, "0"}});
}

Family DorinfoDef() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    const Lines lines = DorinfoLines(kind);
    BoardCall call;
    call.drop_file = "DORINFO4.DEF";
    call.files = {{"DORINFO4.DEF", JoinCrLf(lines)}};
    call.port = 3;
    call.status_who =
        kind == CallKind::kRemote ? "4 (19200) JOHN DOE" : "4 (LOCAL) JOHN DOE";
    call.level = 100;
    call.colour = false;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(45);
    call.logon_minute = DoorStart;
    call.after = [lines](Leaving, const CallTimes& t) {
      return NodeFiles{
          {"DORINFO4.DEF",
           JoinCrLf(WithLines(lines, {{1, "TELVO TEST BBS"},
                                      {12, " " + std::to_string(TimeLeftAt(
                                                     45, t.start_minute,
                                                     t.reckon_minute))}}))}};
    };
    return call;
  };
  auto damages = [](const BoardCall&, const std::string&) {
    return std::vector<Damage>{
        {"too short",
         {{"DORINFO4.DEF", "JOHN\r\n"}},
         "Error reading DORINFO4.DEF",
         0},
        {"binary garbage",
         {{"DORINFO4.DEF", BinaryGarbage()}},
         "Out of String Space",
         14},
        {"minutes out of range",
         {{"DORINFO4.DEF", JoinCrLf(WithLines(DorinfoLines(CallKind::kRemote),
                                              {{12, " 40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"DorinfoDef", board, damages};
}

// ------------------------------------------------------------ CALLINFO.BBS

// A CALLINFO.BBS for a caller at 19200 (code 4) on COM4, node 5, level 120,
// with an error-correcting modem; code 5 at the console.
Lines CallinfoLines(CallKind kind) {
  return WithLines(telvo::testing::SampleCallinfoBbs(),
                   {{2, kind == CallKind::kRemote ? "4" : "5"},
                    {4, "120"},
                    {29, "COM4"},
                    {35, "5"}});
}

Family CallinfoBbs() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    const Lines lines = CallinfoLines(kind);
    BoardCall call;
    call.drop_file = "CALLINFO.BBS";
    call.files = {{"CALLINFO.BBS", JoinCrLf(lines)}};
    call.port = 4;
    call.status_who = kind == CallKind::kRemote ? "5 (19200E) JOHN DOE"
                                                : "5 (LOCAL) JOHN DOE";
    call.level = 120;
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(30);
    call.logon_minute = Fixed(14 * 60 + 5);
    call.after = [lines](Leaving, const CallTimes& t) {
      return NodeFiles{
          {"CALLINFO.BBS",
           JoinCrLf(WithLines(
               lines,
               {{5, std::to_string(
                        TimeLeftAt(30, t.start_minute, t.reckon_minute))},
                {9, std::to_string(TimeUsedAt(14 * 60 + 5, t.start_minute,
                                              t.reckon_minute))}}))}};
    };
    return call;
  };
  auto damages = [](const BoardCall&, const std::string&) {
    return std::vector<Damage>{
        {"too short",
         {{"CALLINFO.BBS", "JOHN DOE\r\n"}},
         "Error reading CALLINFO.BBS",
         0},
        {"binary garbage",
         {{"CALLINFO.BBS", BinaryGarbage()}},
         "Out of String Space",
         14},
        {"minutes out of range",
         {{"CALLINFO.BBS", JoinCrLf(WithLines(CallinfoLines(CallKind::kRemote),
                                              {{5, "40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"CallinfoBbs", board, damages};
}

// ------------------------------------------------------------- SFDOORS.DAT

// An SFDOORS.DAT for a caller at 14400 on COM2, node 6, level 110, logged on
// at 14:30; rate 0 at the console.
Lines SfdoorsLines(CallKind kind) {
  return WithLines(
      telvo::testing::SampleSfdoorsDat(),
      {{5, kind == CallKind::kRemote ? "14400" : "0"}, {11, "110"}, {24, "6"}});
}

Family SfdoorsDat() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    const Lines lines = SfdoorsLines(kind);
    BoardCall call;
    call.drop_file = "SFDOORS.DAT";
    call.files = {{"SFDOORS.DAT", JoinCrLf(lines)}};
    call.port = 2;
    call.status_who = kind == CallKind::kRemote ? "6 (14400E) JOHN DOE"
                                                : "6 (LOCAL) JOHN DOE";
    call.level = 110;
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(40);
    call.logon_minute = DoorStart;
    call.after = [lines](Leaving, const CallTimes& t) {
      return NodeFiles{
          {"SFDOORS.DAT",
           JoinCrLf(WithLines(
               lines, {{7, std::to_string(TimeLeftAt(40, t.start_minute,
                                                     t.reckon_minute))}}))}};
    };
    return call;
  };
  auto damages = [](const BoardCall&, const std::string&) {
    return std::vector<Damage>{
        {"binary garbage",
         {{"SFDOORS.DAT", BinaryGarbage()}},
         "Out of String Space",
         14},
        {"minutes out of range",
         {{"SFDOORS.DAT", JoinCrLf(WithLines(SfdoorsLines(CallKind::kRemote),
                                             {{7, "40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"SfdoorsDat", board, damages};
}

// --------------------------------------------------------------- CHAIN.TXT

// A CHAIN.TXT for a caller at 19200 on COM1 (KB at the console), level 80.
Lines ChainLines(CallKind kind) {
  return WithLines(telvo::testing::SampleChainTxt(),
                   {{11, "80"},
                    {20, kind == CallKind::kRemote ? "19200" : "KB"},
                    {21, "1"}});
}

Family ChainTxt() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    BoardCall call;
    call.drop_file = "CHAIN.TXT";
    call.files = {{"CHAIN.TXT", JoinCrLf(ChainLines(kind))}};
    call.port = 1;
    call.status_who =
        kind == CallKind::kRemote ? "1 (19200) JOHN DOE" : "1 (LOCAL) JOHN DOE";
    call.level = 80;
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(45);
    call.logon_minute = Fixed(0);  // the file has no logon time
    NodeFiles files = call.files;
    // Return and log-off both expect the file as the board wrote it.
    call.after = [files](Leaving, const CallTimes&) {
      return files;
    };  // never written
    return call;
  };
  auto damages = [](const BoardCall&, const std::string&) {
    return std::vector<Damage>{
        {"binary garbage",
         {{"CHAIN.TXT", BinaryGarbage()}},
         "Out of String Space",
         14},
        {"level out of range",
         {{"CHAIN.TXT", JoinCrLf(WithLines(ChainLines(CallKind::kRemote),
                                           {{11, "3000000000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"ChainTxt", board, damages};
}

// -------------------------------------------------------------- GTUSER.BBS

// The caller's line, logged on at the given minute.
std::string GtuserLine(const std::string& rate, int logon_minute) {
  return telvo::testing::GtuserItems{.rate = rate,
                                     .logon = HoursMinutes(logon_minute)}
      .Line();
}

Family GtuserBbs() {
  auto board = [](CallKind kind, const Moment& now, const std::string&) {
    // The caller logged on at the moment the call is set up, so every run starts with its whole
    // limit.
    const int logon = now.MinuteOfDay();
    BoardCall call;
    call.drop_file = "GTUSER.BBS";
    // Extra configuration items the board gives for this format.
    call.config = {"3", "7"};  // port and node: the file has neither
    call.files = {
        {"GTUSER.BBS",
         GtuserLine(kind == CallKind::kRemote ? "19200,2400" : "LOCAL", logon) +
             "\r\n"}};
    call.port = 3;
    call.status_who =
        kind == CallKind::kRemote ? "7 (2400) JOHN DOE" : "7 (LOCAL) JOHN DOE";
    call.level = 52;
    call.colour = true;
    call.first_name = "JOHN";
    // The smaller limit less the minutes since logon, with no correction
    // across midnight.
    call.minutes_left = [logon](int start) { return 45 - (start - logon); };
    call.logon_minute = Fixed(logon);
    NodeFiles files = call.files;
    call.after = [files](Leaving, const CallTimes&) {
      return files;
    };  // never written
    return call;
  };
  auto damages = [](const BoardCall& remote, const std::string&) {
    const std::string line = remote.files.at("GTUSER.BBS");
    return std::vector<Damage>{
        {"empty", {{"GTUSER.BBS", ""}}, "Input Past End", 62},
        {"truncated",
         {{"GTUSER.BBS", line.substr(0, 24) + "\r\n"}},
         "Illegal Function Call",
         5},
        {"binary garbage",
         {{"GTUSER.BBS", BinaryGarbage()}},
         "Out of String Space",
         14},
        {"time limits out of range",
         {{"GTUSER.BBS",
           telvo::testing::GtuserItems{.limit_a = "99999", .limit_b = "40000"}
                   .Line() +
               "\r\n"}},
         "Overflow",
         6},
    };
  };
  return {"GtuserBbs", board, damages};
}

// ------------------------------------------------------------- PCBOARD.SYS

// PCBOARD.DAT naming MAIN/USERS and MAIN/CALLER in the node directory.
std::string PcboardDat(const std::string& node_dir, int lines = 120) {
  // Both paths lie under the node directory and are written in DOS form; passing 60 lines gives
  // the truncated PCBOARD.DAT used as damage.
  return telvo::testing::PcboardDat(DosPath(node_dir + "/MAIN/USERS"),
                                    DosPath(node_dir + "/MAIN/CALLER"), lines);
}

// PCBOARD.SYS for JOHN DOE on node 8 and COM3 (Local and no port at the
// console).
std::string PcboardSysRecord(CallKind kind, std::int16_t user = 17) {
  // Writes "Local" in the 5 bytes at offset 18 for a local call, the user number at 23, node 8 at
  // 111 and the port digit at 125.
  Bytes r = telvo::testing::SamplePcboardSys();
  if (kind == CallKind::kLocal) PutText(r, 18, 5, "Local");
  PutInt16(r, 23, user);
  PutByte(r, 111, 8);
  PutText(r, 125, 1, kind == CallKind::kRemote ? "3" : "0");
  return AsText(r);
}

// An earlier caller's record already in the log, so the expected log shows the door appending
// after it and not overwriting it.
const std::string kEarlierLogOff =
    LogRecord("01-15-93 (13:50) (8) JANE ROE Off Normally");

Family PcboardSys() {
  auto board = [](CallKind kind, const Moment&, const std::string& node_dir) {
    const std::string record = PcboardSysRecord(kind);
    BoardCall call;
    call.drop_file = "PCBOARD.SYS";
    call.files = {{"PCBOARD.SYS", record},
                  {"PCBOARD.DAT", PcboardDat(node_dir)},
                  {"MAIN/USERS", telvo::testing::SamplePcboardUsers()},
                  {"MAIN/CALLER8", kEarlierLogOff}};
    call.port = 3;
    call.status_who = kind == CallKind::kRemote ? "8 (14400E) JOHN DOE"
                                                : "8 (LOCAL) JOHN DOE";
    call.level = 20;  // from the user file
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(57);
    call.logon_minute = Fixed(14 * 60 + 5);
    const NodeFiles files = call.files;
    call.after = [files, record](Leaving how, const CallTimes& t) {
      NodeFiles after = files;
      // Minutes since logon at 14:05: with start 850 and reckon 860, 15.
      const int used = TimeUsedAt(14 * 60 + 5, t.start_minute, t.reckon_minute);
      if (how == Leaving::kReturn) {
        const int left = TimeLeftAt(57, t.start_minute, t.reckon_minute);
        // A return writes the minutes used at offset 54 and the minutes left at 109: 15 and 57 -
        // 10 = 47 in the example above.
        after["PCBOARD.SYS"] =
            WithInt16(WithInt16(record, 54, used), 109, left);
      } else {
        // A log-off is recorded for a call at the console too.
        after["PCBOARD.SYS"] = LogOffPcboardSys(record);
        // The four log-off records go after the earlier caller's record, stamped with the moment
        // the files were written.
        after["MAIN/CALLER8"] += LogOffRecords(used, 8, "JOHN DOE", t.written);
      }
      return after;
    };
    return call;
  };
  auto damages = [](const BoardCall&, const std::string& node_dir) {
    std::mt19937 random(128);
    Bytes garbage(128);
    for (std::uint8_t& b : garbage)
      b = static_cast<std::uint8_t>(random() % 256);
    // Garbage that happened to name a real caller would be a real call.
    const std::int16_t user = GetInt16(garbage, 23);
    if (user >= 1 && user <= 17) PutByte(garbage, 24, 0x80);
    return std::vector<Damage>{
        {"too short",
         {{"PCBOARD.SYS", PcboardSysRecord(CallKind::kRemote).substr(0, 100)}},
         "Error reading PCBOARD.SYS",
         0},
        {"no connect rate",
         {{"PCBOARD.SYS",
           WithText(PcboardSysRecord(CallKind::kRemote), 18, "     ")}},
         "",
         0},
        {"PCBOARD.DAT truncated",
         {{"PCBOARD.DAT", PcboardDat(node_dir, 60)}},
         "Input Past End",
         62},
        {"binary garbage", {{"PCBOARD.SYS", AsText(garbage)}}, "Aborting", -1},
        {"user past the user file",
         {{"PCBOARD.SYS", PcboardSysRecord(CallKind::kRemote, 40)}},
         "Input Past End",
         62},
        {"user number 0",
         {{"PCBOARD.SYS", PcboardSysRecord(CallKind::kRemote, 0)}},
         "Bad record number",
         63},
    };
  };
  return {"PcboardSys", board, damages};
}

// --------------------------------------------------------------- USERS.SYS

// The PCBOARD.SYS beside a USERS.SYS: node 9, COM4, 2400 (LOCAL and no port
// at the console).
std::string PcboardSysBesideUsers(CallKind kind, std::int16_t user = 3) {
  // Like PcboardSysRecord, but the local call gets "LOCAL", the node is 9 and the port digit 4.
  Bytes r = telvo::testing::SamplePcboardSysBesideUsersSys();
  if (kind == CallKind::kLocal) PutText(r, 18, 5, "LOCAL");
  PutInt16(r, 23, user);
  PutByte(r, 111, 9);
  PutText(r, 125, 1, kind == CallKind::kRemote ? "4" : "0");
  return AsText(r);
}

// USERS.SYS with the caller at level 40, then application data that the door
// must leave alone.
std::string UsersSysRecord() {
  Bytes r = telvo::testing::SampleUsersSys();
  // Level 40 at offset 145; the trailing "TPA DATA" must come back byte for byte.
  PutInt16(r, 145, 40);
  return AsText(r) + "TPA DATA";
}

Family UsersSys() {
  auto board = [](CallKind kind, const Moment&, const std::string& node_dir) {
    const std::string pcboard = PcboardSysBesideUsers(kind);
    const std::string users = UsersSysRecord();
    BoardCall call;
    call.drop_file = "USERS.SYS";
    call.files = {{"PCBOARD.SYS", pcboard},
                  {"USERS.SYS", users},
                  {"PCBOARD.DAT", PcboardDat(node_dir)},
                  {"MAIN/USERS", telvo::testing::SampleUsersSysUserFile()},
                  {"MAIN/CALLER9", kEarlierLogOff}};
    call.port = 4;
    call.status_who =
        kind == CallKind::kRemote ? "9 (2400E) JOHN DOE" : "9 (LOCAL) JOHN DOE";
    call.level = 40;  // from USERS.SYS
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(30);
    call.logon_minute = Fixed(600);
    const NodeFiles files = call.files;
    // kind is captured because only a remote log-off adds records to the caller log.
    call.after = [files, pcboard, users, kind](Leaving how,
                                               const CallTimes& t) {
      NodeFiles after = files;
      const int used = TimeUsedAt(600, t.start_minute, t.reckon_minute);
      // Both ways of leaving set byte 39 to 1 and write the written moment's "HH:MM " over the 6
      // bytes at offset 134.
      std::string written_users = WithText(users, 39, std::string(1, '\1'));
      written_users = WithText(written_users, 134,
                               HoursMinutes(t.written.MinuteOfDay()) + " ");
      if (how == Leaving::kReturn) {
        const int left = TimeLeftAt(30, t.start_minute, t.reckon_minute);
        after["PCBOARD.SYS"] =
            WithInt16(WithInt16(pcboard, 54, used), 109, left);
      } else {
        after["PCBOARD.SYS"] = LogOffPcboardSys(pcboard);
        // A log-off also writes the day number at offset 132 and, at 220, 17 plus the minutes
        // used: 15 used gives 32.
        written_users =
            WithInt16(written_users, 132, UsersDayNumber(t.written));
        written_users =
            WithInt16(written_users, 220, static_cast<std::int16_t>(17 + used));
        // The board logs a log-off at its own console itself.
        if (kind == CallKind::kRemote) {
          after["MAIN/CALLER9"] +=
              LogOffRecords(used, 9, "JOHN DOE", t.written);
        }
      }
      after["USERS.SYS"] = written_users;
      return after;
    };
    return call;
  };
  auto damages = [](const BoardCall& remote, const std::string&) {
    std::mt19937 random(258);
    Bytes garbage(128);
    for (std::uint8_t& b : garbage)
      b = static_cast<std::uint8_t>(random() % 256);
    const std::int16_t user = GetInt16(garbage, 23);
    // The same guard as for PCBOARD.SYS, for user numbers from 1 to 3.
    if (user >= 1 && user <= 3) PutByte(garbage, 24, 0x80);
    return std::vector<Damage>{
        {"PCBOARD.SYS too short",
         {{"PCBOARD.SYS",
           PcboardSysBesideUsers(CallKind::kRemote).substr(0, 100)}},
         "Error reading PCBOARD.SYS",
         0},
        {"USERS.SYS truncated",
         {{"USERS.SYS", remote.files.at("USERS.SYS").substr(0, 200)}},
         "Input Past End",
         62},
        {"binary garbage", {{"PCBOARD.SYS", AsText(garbage)}}, "Aborting", -1},
        {"user number 0",
         {{"PCBOARD.SYS", PcboardSysBesideUsers(CallKind::kRemote, 0)}},
         "Bad record number",
         63},
    };
  };
  return {"UsersSys", board, damages};
}

}  // namespace

// Read in UTC, with the full year and the month counted from 1.
Moment MomentAt(std::time_t time) {
  std::tm parts{};
  gmtime_r(&time, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
          parts.tm_min};
}

// The door counts a clock that passed midnight since its start as running on
// past 1440.
int TimeLeftAt(int minutes_left, int start_minute, int reckon_minute) {
  // Start 1430 and reckon 10 give now = 1450: 20 minutes have passed, so 45 leaves 25.
  const int now =
      reckon_minute + (reckon_minute < start_minute ? kMinutesPerDay : 0);
  const int left = minutes_left - (now - start_minute);
  // Anything under 1 is 0: 45 minutes with 50 passed gives 0.
  return left < 1 ? 0 : left;
}

int TimeUsedAt(int logon_minute, int start_minute, int reckon_minute) {
  const int now =
      reckon_minute + (reckon_minute < start_minute ? kMinutesPerDay : 0);
  const int used = now - logon_minute;
  // A logon later than now counts as the day before: logon 1430 and now 10 give -1420 + 1440 = 20.
  return used < 0 ? used + kMinutesPerDay : used;
}

const std::vector<Family>& Families() {
  // Built once, on the first call, and shared by every later caller.
  static const std::vector<Family> families = {
      PcboardSys(), UsersSys(),   DoorSys(),     CallinfoBbs(), ChainTxt(),
      DorinfoDef(), SfdoorsDat(), UserinfoDat(), GtuserBbs()};
  return families;
}

}  // namespace telvo::e2e
