#include "drop_file_fixtures.h"

#include <cstdio>
#include <initializer_list>
#include <random>
#include <utility>

#include "dropfiles/binary_record.h"
#include "testing/door_sys_fixture.h"

namespace telvo::e2e {
namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;
using OfStart = std::function<int(int start_minute)>;

constexpr int kMinutesPerDay = 24 * 60;

std::string CrLf(const Lines& lines) { return telvo::testing::JoinCrLf(lines); }

Lines With(Lines lines,
           std::initializer_list<std::pair<int, std::string>> changes) {
  for (const auto& [number, text] : changes) lines.at(number - 1) = text;
  return lines;
}

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

std::string HoursMinutes(int minute_of_day) {
  return TwoDigits(minute_of_day / 60) + ":" + TwoDigits(minute_of_day % 60);
}

OfStart Fixed(int value) {
  return [value](int) { return value; };
}

int DoorStart(int start_minute) { return start_minute; }

// How a board under DOS names a file it writes into PCBOARD.DAT: upper case
// and backslashes; the door finds the file all the same.
std::string Dos(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
}

// Bytes of no text file: more than a line may hold and no line end in them.
std::string BinaryGarbage() {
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
  std::string record = text.substr(0, 62);
  record.resize(62, ' ');
  return record + "\r\n";
}

// The four records a log-off from inside the door adds to the caller log.
std::string LogOffRecords(int minutes_used, int node, const std::string& name,
                          const Moment& at) {
  const std::string date =
      TwoDigits(at.month) + "-" + TwoDigits(at.day) + "-" + TwoDigits(at.year);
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
  return read.substr(0, 9) + std::string(119, ' ');
}

// The day number USERS.SYS keeps for the last call: years of 365.25 days and
// no leap day within the year.
std::int16_t UsersDayNumber(const Moment& at) {
  static constexpr int kDaysBefore[] = {0,   31,  59,  90,  120, 151,
                                        181, 212, 243, 273, 304, 334};
  const long long days =
      (static_cast<long long>(at.year) * 36525 - 69397500) / 100 + at.day +
      kDaysBefore[at.month - 1];
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(days & 0xFFFF));
}

std::string WithInt16(std::string bytes, std::size_t offset,
                      std::int16_t value) {
  Bytes record = AsBytes(bytes);
  PutInt16(record, offset, value);
  return AsText(record);
}

std::string WithText(std::string bytes, std::size_t offset,
                     const std::string& text) {
  return bytes.replace(offset, text.size(), text);
}

// ---------------------------------------------------------------- DOOR.SYS

Family DoorSys() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    Lines lines = telvo::testing::SampleDoorSys();
    lines[0] = kind == CallKind::kRemote ? "COM2:" : "COM0:";
    lines[3] = "3";  // node
    BoardCall call;
    call.drop_file = "door.sys";
    call.files = {{"DOOR.SYS", CrLf(lines)}};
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
           CrLf(With(lines,
                     {{17, "11-28-26"},
                      {19, std::to_string(TimeLeftAt(45, t.start_minute,
                                                     t.reckon_minute))}}))}};
    };
    return call;
  };
  auto damages = [](const BoardCall& remote, const std::string&) {
    const Lines lines = telvo::testing::SampleDoorSys();
    const std::string whole = remote.files.at("DOOR.SYS");
    std::mt19937 random(52);
    std::string garbage(3000, '\0');
    for (char& c : garbage) c = static_cast<char>(random() % 256);
    return std::vector<Damage>{
        {"too short", {{"DOOR.SYS", "COM2:\r\n"}}, "Error reading DOOR.SYS", 0},
        {"truncated",
         {{"DOOR.SYS", whole.substr(0, whole.size() / 2)}},
         "Input Past End",
         62},
        {"binary garbage", {{"DOOR.SYS", garbage}}, "Aborting", -1},
        {"minutes out of range",
         {{"DOOR.SYS", CrLf(With(lines, {{1, "COM2:"}, {19, "40000"}}))}},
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
        With(telvo::testing::SampleDoorSys(),
             {{1, "COM1:"}, {4, "4"}, {15, "75"}, {38, "N"}});
    const Lines userinfo = UserinfoLines(kind);
    BoardCall call;
    call.drop_file = "USERINFO.DAT";
    call.files = {{"DOOR.SYS", CrLf(door_sys)},
                  {"USERINFO.DAT", CrLf(userinfo)}};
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
           CrLf(With(door_sys, {{10, "JOHN DOE"},
                                {17, "11-28-26"},
                                {19, std::to_string(TimeLeftAt(
                                         35, t.start_minute, t.reckon_minute))},
                                {36, "JD"},
                                {38, "Y"},
                                {39, "N"},
                                {44, "10:15"}}))},
          {"USERINFO.DAT", CrLf(userinfo)}};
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
         {{"USERINFO.DAT",
           CrLf(With(UserinfoLines(CallKind::kRemote), {{8, "40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"UserinfoDat", board, damages};
}

// ------------------------------------------------------------ DORINFOx.DEF

// A DORINFO4.DEF for a caller on COM3 (COM0 at the console). The board name
// carries trailing blanks and numbers carry the blank of a plus sign; colour
// is off.
Lines DorinfoLines(CallKind kind) {
  return {"TELVO TEST BBS  ",
          "ALICE",
          "SYSOP",
          kind == CallKind::kRemote ? "COM3" : "COM0",
          "19200 BAUD,N,8,1",
          " 0",
          "JOHN",
          "DOE",
          "SPRINGFIELD, IL",
          "0",
          " 100",
          " 45",
          "-1"};
}

Family DorinfoDef() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    const Lines lines = DorinfoLines(kind);
    BoardCall call;
    call.drop_file = "DORINFO4.DEF";
    call.files = {{"DORINFO4.DEF", CrLf(lines)}};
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
           CrLf(With(lines, {{1, "TELVO TEST BBS"},
                             {12, " " + std::to_string(
                                            TimeLeftAt(45, t.start_minute,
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
         {{"DORINFO4.DEF",
           CrLf(With(DorinfoLines(CallKind::kRemote), {{12, " 40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"DorinfoDef", board, damages};
}

// ------------------------------------------------------------ CALLINFO.BBS

// A CALLINFO.BBS for a caller at 19200 (code 4) on COM4, node 5, with an
// error-correcting modem; code 5 at the console.
Lines CallinfoLines(CallKind kind) {
  return {"JOHN DOE",
          kind == CallKind::kRemote ? "4" : "5",
          "SPRINGFIELD, IL",
          "120",
          "30",
          "COLOR",
          "SECRET",
          "17",
          "12",
          "1",
          "14:05  01-15-93",
          "1,2,3",
          "2",
          "1024",
          "100",
          "0",
          "217-555-0100",
          "01/15/93 12:00",
          "N",
          "Z",
          "01/14/93",
          "42",
          "24",
          "0",
          "5",
          "12",
          "8",
          "REMOTE",
          "COM4",
          "04/01/65",
          "38400",
          "FALSE",
          "MNP/V.42bis",
          "Normal Connection",
          "5",
          "1"};
}

Family CallinfoBbs() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    const Lines lines = CallinfoLines(kind);
    BoardCall call;
    call.drop_file = "CALLINFO.BBS";
    call.files = {{"CALLINFO.BBS", CrLf(lines)}};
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
           CrLf(With(lines,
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
         {{"CALLINFO.BBS",
           CrLf(With(CallinfoLines(CallKind::kRemote), {{5, "40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"CallinfoBbs", board, damages};
}

// ------------------------------------------------------------- SFDOORS.DAT

// An SFDOORS.DAT for a caller at 14400 on COM2, node 6, logged on at 14:30;
// rate 0 at the console.
Lines SfdoorsLines(CallKind kind) {
  return {"17",
          "JOHN DOE",
          "SECRET",
          "JOHN",
          kind == CallKind::kRemote ? "14400" : "0",
          "2",
          "40",
          "5400",
          "C:\\SF\\TEMP\\",
          "TRUE",
          "110",
          "5",
          "12",
          "60",
          "52200",
          "0",
          "FALSE",
          "FALSE",
          "TRUE",
          "0",
          "TRUE",
          "",
          "C:\\SF\\",
          "6",
          "10",
          "3",
          "20",
          "250",
          "1024",
          "4096",
          "217-555-0100",
          "SPRINGFIELD, IL"};
}

Family SfdoorsDat() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    const Lines lines = SfdoorsLines(kind);
    BoardCall call;
    call.drop_file = "SFDOORS.DAT";
    call.files = {{"SFDOORS.DAT", CrLf(lines)}};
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
           CrLf(
               With(lines, {{7, std::to_string(TimeLeftAt(
                                    40, t.start_minute, t.reckon_minute))}}))}};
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
         {{"SFDOORS.DAT",
           CrLf(With(SfdoorsLines(CallKind::kRemote), {{7, "40000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"SfdoorsDat", board, damages};
}

// --------------------------------------------------------------- CHAIN.TXT

// A CHAIN.TXT for a caller at 19200 on COM1 (KB at the console); boards
// write more lines than the door reads.
Lines ChainLines(CallKind kind) {
  return {"17",
          "JD",
          "JOHN DOE",
          "",
          "28",
          "M",
          "1500",
          "01/15/93",
          "80",
          "24",
          "80",
          "0",
          "0",
          "1",
          "1",
          "2700.5",
          "C:\\BBS\\GFILES\\",
          "C:\\BBS\\DATA\\",
          "GFILES.LOG",
          kind == CallKind::kRemote ? "19200" : "KB",
          "1",
          "TELVO TEST BBS",
          "ALICE SYSOP",
          "50400",
          "720",
          "1024",
          "5",
          "4096",
          "12",
          "8N1",
          "38400",
          "1"};
}

Family ChainTxt() {
  auto board = [](CallKind kind, const Moment&, const std::string&) {
    BoardCall call;
    call.drop_file = "CHAIN.TXT";
    call.files = {{"CHAIN.TXT", CrLf(ChainLines(kind))}};
    call.port = 1;
    call.status_who =
        kind == CallKind::kRemote ? "1 (19200) JOHN DOE" : "1 (LOCAL) JOHN DOE";
    call.level = 80;
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(45);
    call.logon_minute = Fixed(0);  // the file has no logon time
    NodeFiles files = call.files;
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
         {{"CHAIN.TXT",
           CrLf(With(ChainLines(CallKind::kRemote), {{11, "3000000000"}}))}},
         "Overflow",
         6},
    };
  };
  return {"ChainTxt", board, damages};
}

// -------------------------------------------------------------- GTUSER.BBS

// The caller's line, logged on at the given minute with limits of 60 and 45.
std::string GtuserLine(const std::string& rate, int logon_minute,
                       const std::string& limits = "60 45") {
  return "A JOHN DOE 12 " + rate + " ANSI 01/15/93 " + limits + " N " +
         HoursMinutes(logon_minute);
}

Family GtuserBbs() {
  auto board = [](CallKind kind, const Moment& now, const std::string&) {
    const int logon = now.MinuteOfDay();
    BoardCall call;
    call.drop_file = "GTUSER.BBS";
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
           GtuserLine("19200,2400", 14 * 60 + 5, "99999 40000") + "\r\n"}},
         "Overflow",
         6},
    };
  };
  return {"GtuserBbs", board, damages};
}

// ------------------------------------------------------------- PCBOARD.SYS

// PCBOARD.DAT with the user file on line 29 and the caller log on line 30.
std::string PcboardDat(const std::string& node_dir, int lines = 120) {
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    text += line == 29   ? Dos(node_dir + "/MAIN/USERS")
            : line == 30 ? Dos(node_dir + "/MAIN/CALLER")
                         : "-1";
    text += "\r\n";
  }
  return text;
}

std::string UserRecord(const std::string& name, const std::string& date,
                       std::uint8_t security, std::int16_t times_on,
                       std::int16_t uploads, std::int16_t downloads) {
  Bytes r(400, ' ');
  PutText(r, 0, 25, name);
  PutText(r, 87, 6, date);
  PutByte(r, 107, security);
  PutInt16(r, 108, times_on);
  PutInt16(r, 111, uploads);
  PutInt16(r, 113, downloads);
  return AsText(r);
}

// PCBOARD.SYS as PCBoard writes it for JOHN DOE, user 17, on node 8 and COM3
// at 14400 with an error-correcting modem; Local and no port at the console.
std::string PcboardSysRecord(CallKind kind, std::int16_t user = 17) {
  Bytes r(128, 0);
  PutText(r, 0, 2, "-1");  // display
  PutText(r, 2, 2, " 0");  // printer
  PutText(r, 4, 2, "-1");  // page bell
  PutText(r, 6, 2, " 0");  // caller alarm
  PutText(r, 8, 1, " ");   // sysop flag
  PutText(r, 9, 2, "-1");  // error corrected
  PutText(r, 11, 1, "Y");
  PutText(r, 12, 1, "A");  // node chat available
  PutText(r, 13, 5, "38400");
  PutText(r, 18, 5, kind == CallKind::kRemote ? "14400" : "Local");
  PutInt16(r, 23, user);
  PutText(r, 25, 15, "JOHN");
  PutText(r, 40, 12, "SECRET");
  PutInt16(r, 52, 14 * 60 + 5);  // logon minute
  PutInt16(r, 54, 3);            // minutes used before the door
  PutText(r, 56, 5, "14:05");
  PutInt16(r, 61, 60);   // minutes allowed
  PutInt16(r, 63, 250);  // download allowance, KB
  PutByte(r, 66, 0x01);  // conferences joined and scanned (bitmaps)
  PutByte(r, 71, 0x01);
  PutText(r, 80, 4, "    ");  // the board's default language
  PutText(r, 84, 25, "JOHN DOE");
  PutInt16(r, 109, 57);  // minutes left
  PutByte(r, 111, 8);    // node
  PutText(r, 112, 5, "02:00");
  PutText(r, 117, 2, " 0");
  PutText(r, 119, 2, " 0");
  PutInt32(r, 121, static_cast<std::int32_t>(0x8E1C4000u));  // a BASIC single
  PutText(r, 125, 1, kind == CallKind::kRemote ? "3" : "0");
  return AsText(r);
}

std::string PcboardUsers() {
  std::string users = UserRecord("SYSOP", "930114", 110, 900, 40, 3);
  for (int n = 2; n < 17; ++n) users += UserRecord("", "", 10, 0, 0, 0);
  return users + UserRecord("JOHN DOE", "930115", 30, 42, 5, 12);
}

const std::string kEarlierLogOff =
    LogRecord("01-15-93 (13:50) (8) JANE ROE Off Normally");

Family PcboardSys() {
  auto board = [](CallKind kind, const Moment&, const std::string& node_dir) {
    const std::string record = PcboardSysRecord(kind);
    BoardCall call;
    call.drop_file = "PCBOARD.SYS";
    call.files = {{"PCBOARD.SYS", record},
                  {"PCBOARD.DAT", PcboardDat(node_dir)},
                  {"MAIN/USERS", PcboardUsers()},
                  {"MAIN/CALLER8", kEarlierLogOff}};
    call.port = 3;
    call.status_who = kind == CallKind::kRemote ? "8 (14400E) JOHN DOE"
                                                : "8 (LOCAL) JOHN DOE";
    call.level = 30;  // from the user file
    call.colour = true;
    call.first_name = "JOHN";
    call.minutes_left = Fixed(57);
    call.logon_minute = Fixed(14 * 60 + 5);
    const NodeFiles files = call.files;
    call.after = [files, record](Leaving how, const CallTimes& t) {
      NodeFiles after = files;
      const int used = TimeUsedAt(14 * 60 + 5, t.start_minute, t.reckon_minute);
      if (how == Leaving::kReturn) {
        const int left = TimeLeftAt(57, t.start_minute, t.reckon_minute);
        after["PCBOARD.SYS"] =
            WithInt16(WithInt16(record, 54, used), 109, left);
      } else {
        // A log-off is recorded for a call at the console too.
        after["PCBOARD.SYS"] = LogOffPcboardSys(record);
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

// The PCBOARD.SYS beside a USERS.SYS: node 9, COM4, 2400, user 3. The name
// and language there are not this family's to read.
std::string PcboardSysBesideUsers(CallKind kind, std::int16_t user = 3) {
  Bytes r(128, ' ');
  PutText(r, 0, 11, "-1 0 0 0 -1");
  PutText(r, 11, 2, "YU");
  PutText(r, 13, 10, kind == CallKind::kRemote ? "19200 2400" : "19200LOCAL");
  PutInt16(r, 23, user);
  PutText(r, 25, 15, "JOHN");
  PutInt16(r, 52, 600);
  PutInt16(r, 54, 7);
  PutText(r, 56, 5, "10:00");
  PutInt16(r, 63, 1024);
  PutText(r, 80, 4, "ENG ");
  PutText(r, 84, 25, "SOMEONE ELSE");
  PutInt16(r, 109, 30);
  PutByte(r, 111, 9);
  PutText(r, 125, 1, kind == CallKind::kRemote ? "4" : "0");
  return AsText(r);
}

// USERS.SYS as the board writes it: a header, the caller's entry with
// NUL-terminated text and binary counts, then application data that the door
// must leave alone.
std::string UsersSysRecord() {
  Bytes r(258);
  for (std::size_t i = 0; i < r.size(); ++i)
    r[i] = static_cast<std::uint8_t>(i * 13 + 5);
  PutInt16(r, 0, 150);  // header: version
  PutByte(r, 39, 0);    // not updated yet
  PutText(r, 40, 26, std::string("JOHN DOE") + std::string(18, '\0'));
  PutInt16(r, 132, static_cast<std::int16_t>(33982 - 65536));
  PutText(r, 134, 6, std::string("13:10\0", 6));
  PutText(r, 141, 1, "Z");
  PutInt16(r, 145, 40);
  PutInt16(r, 147, 42);
  PutByte(r, 149, 23);
  PutInt16(r, 150, 5);
  PutInt16(r, 152, 12);
  PutInt32(r, 154, 1048576);
  PutInt16(r, 220, 17);
  PutInt16(r, 226, 3);
  PutInt32(r, 228, 7340032);
  PutInt32(r, 232, 123456);
  PutByte(r, 236, 0);
  PutInt32(r, 250, 700);
  PutInt32(r, 254, 40);
  return AsText(r) + "TPA DATA";
}

Family UsersSys() {
  auto board = [](CallKind kind, const Moment&, const std::string& node_dir) {
    const std::string pcboard = PcboardSysBesideUsers(kind);
    const std::string users = UsersSysRecord();
    Bytes user_file(3 * 400, ' ');
    PutText(user_file, 2 * 400, 25, "JOHN DOE");
    PutText(user_file, 2 * 400 + 87, 6, "930115");
    PutByte(user_file, 2 * 400 + 107, 99);
    BoardCall call;
    call.drop_file = "USERS.SYS";
    call.files = {{"PCBOARD.SYS", pcboard},
                  {"USERS.SYS", users},
                  {"PCBOARD.DAT", PcboardDat(node_dir)},
                  {"MAIN/USERS", AsText(user_file)},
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
    call.after = [files, pcboard, users, kind](Leaving how,
                                               const CallTimes& t) {
      NodeFiles after = files;
      const int used = TimeUsedAt(600, t.start_minute, t.reckon_minute);
      std::string written_users = WithText(users, 39, std::string(1, '\1'));
      written_users = WithText(written_users, 134,
                               HoursMinutes(t.written.MinuteOfDay()) + " ");
      if (how == Leaving::kReturn) {
        const int left = TimeLeftAt(30, t.start_minute, t.reckon_minute);
        after["PCBOARD.SYS"] =
            WithInt16(WithInt16(pcboard, 54, used), 109, left);
      } else {
        after["PCBOARD.SYS"] = LogOffPcboardSys(pcboard);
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

Moment MomentAt(std::time_t time) {
  std::tm parts{};
  gmtime_r(&time, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
          parts.tm_min};
}

// The door counts a clock that passed midnight since its start as running on
// past 1440.
int TimeLeftAt(int minutes_left, int start_minute, int reckon_minute) {
  const int now =
      reckon_minute + (reckon_minute < start_minute ? kMinutesPerDay : 0);
  const int left = minutes_left - (now - start_minute);
  return left < 1 ? 0 : left;
}

int TimeUsedAt(int logon_minute, int start_minute, int reckon_minute) {
  const int now =
      reckon_minute + (reckon_minute < start_minute ? kMinutesPerDay : 0);
  const int used = now - logon_minute;
  return used < 0 ? used + kMinutesPerDay : used;
}

const std::vector<Family>& Families() {
  static const std::vector<Family> families = {
      PcboardSys(), UsersSys(),   DoorSys(),     CallinfoBbs(), ChainTxt(),
      DorinfoDef(), SfdoorsDat(), UserinfoDat(), GtuserBbs()};
  return families;
}

}  // namespace telvo::e2e
