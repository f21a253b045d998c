#pragma once
// The binary board files of the PCBoard families, as PCBoard leaves them for
// one remote caller: PCBOARD.SYS, USERS.SYS, the user file and PCBOARD.DAT.
// Shared by the readers' unit tests and the end-to-end calls, which change
// the items that matter to them.

#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/binary_record.h"
#include "dropfiles/pcboard_sys.h"
#include "dropfiles/users_sys.h"

namespace telvo::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::string AsText(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// How a board under DOS emulation names a file: upper case, backslashes. The
// door must find the file all the same.
inline std::string DosPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
}

// PCBOARD.DAT with the user file on line 29 and the caller log on line 30.
inline std::string PcboardDat(const std::string& users,
                              const std::string& callers, int lines = 120) {
  std::string text;
  for (int line = 1; line <= lines; ++line) {
    text += line == 29 ? users : line == 30 ? callers : "-1";
    text += "\r\n";
  }
  return text;
}

// One 400-byte record of PCBoard's user file.
inline std::string PcboardUserRecord(
    const std::string& name, const std::string& date, std::uint8_t security,
    std::int16_t times_on, std::int16_t uploads, std::int16_t downloads) {
  Bytes r(400, ' ');
  PutText(r, 0, 25, name);
  PutText(r, 87, 6, date);
  PutByte(r, 107, security);
  PutInt16(r, 108, times_on);
  PutInt16(r, 111, uploads);
  PutInt16(r, 113, downloads);
  return AsText(r);
}

// The user file behind SamplePcboardSys: the sysop first, JOHN DOE (level 20,
// on 42 times, last on 930115) as record 17.
inline std::string SamplePcboardUsers() {
  std::string users = PcboardUserRecord("SYSOP", "930114", 110, 900, 40, 3);
  for (int n = 2; n < 17; ++n) users += PcboardUserRecord("", "", 10, 0, 0, 0);
  return users + PcboardUserRecord("JOHN DOE", "930115", 20, 42, 5, 12);
}

// PCBOARD.SYS for JOHN DOE, user 17, calling node 2 on COM2 at 14400 with an
// error-correcting modem, 57 minutes left.
inline Bytes SamplePcboardSys() {
  Bytes r(kPcboardSysRecordSize, 0);
  PutText(r, 0, 2, "-1");  // display
  PutText(r, 2, 2, " 0");  // printer
  PutText(r, 4, 2, "-1");  // page bell
  PutText(r, 6, 2, " 0");  // caller alarm
  PutText(r, 8, 1, " ");   // sysop flag
  PutText(r, 9, 2, "-1");  // error corrected
  PutText(r, 11, 1, "Y");
  PutText(r, 12, 1, "A");      // node chat available
  PutText(r, 13, 5, "38400");  // port opened at
  PutText(r, 18, 5, "14400");  // connect rate
  PutInt16(r, 23, 17);         // user record
  PutText(r, 25, 15, "JOHN");
  PutText(r, 40, 12, "SECRET");
  PutInt16(r, 52, 14 * 60 + 5);  // logon minute
  PutInt16(r, 54, 3);            // minutes used before the door
  PutText(r, 56, 5, "14:05");
  PutInt16(r, 61, 60);   // minutes allowed
  PutInt16(r, 63, 250);  // download allowance, KB
  PutByte(r, 65, 0);     // conference
  PutByte(r, 66, 0x01);  // conferences joined, scanned (bitmaps)
  PutByte(r, 71, 0x01);
  PutText(r, 80, 4, "    ");  // language: the board's default
  PutText(r, 84, 25, "JOHN DOE");
  PutInt16(r, 109, 57);  // minutes left
  PutByte(r, 111, 2);    // node
  PutText(r, 112, 5, "02:00");
  PutText(r, 117, 2, " 0");
  PutText(r, 119, 2, " 0");
  // The memorized message number, a BASIC single the door only carries.
  PutInt32(r, 121, static_cast<std::int32_t>(0x8E1C4000u));
  PutText(r, 125, 1, "2");  // port
  return r;
}

// The PCBOARD.SYS beside a USERS.SYS: node 2, COM1, 2400, user 3, 30 minutes
// left. The name, language and minutes used there are not that family's to
// read.
inline Bytes SamplePcboardSysBesideUsersSys() {
  Bytes r(kPcboardSysRecordSize, ' ');
  PutText(r, 0, 11, "-1 0 0 0 -1");
  PutText(r, 11, 2, "YU");
  PutText(r, 13, 10, "19200 2400");  // port opened at, connect rate
  PutInt16(r, 23, 3);                // user record
  PutText(r, 25, 15, "JOHN");
  PutInt16(r, 52, 600);  // logon minute
  PutInt16(r, 54, 7);    // minutes used before the door
  PutText(r, 56, 5, "10:00");
  PutInt16(r, 63, 1024);
  PutText(r, 80, 4, "ENG ");
  PutText(r, 84, 25, "SOMEONE ELSE");
  PutInt16(r, 109, 30);     // minutes left
  PutByte(r, 111, 2);       // node
  PutText(r, 125, 1, "1");  // port
  return r;
}

// USERS.SYS as the board writes it: a header, then the caller's entry (JOHN
// DOE, level 20) with NUL-terminated text and binary counts, then application
// data (a pattern) that the door must leave alone.
inline Bytes SampleUsersSys() {
  Bytes r(kUsersSysRecordSize);
  for (std::size_t i = 0; i < r.size(); ++i) {
    r[i] = static_cast<std::uint8_t>(i * 13 + 5);
  }
  PutInt16(r, 0, 150);  // header: version
  PutByte(r, 39, 0);    // not updated yet
  PutText(r, 40, 26, std::string("JOHN DOE") + std::string(18, '\0'));
  // Last call the day before: day 33982, of which 16 bits are kept.
  PutInt16(r, 132, static_cast<std::int16_t>(33982 - 65536));
  PutText(r, 134, 6, std::string("13:10\0", 6));
  PutText(r, 141, 1, "Z");
  PutInt16(r, 145, 20);  // security level
  PutInt16(r, 147, 42);
  PutByte(r, 149, 23);
  PutInt16(r, 150, 5);
  PutInt16(r, 152, -12);
  PutInt32(r, 154, 1048576);
  PutInt16(r, 220, 17);  // elapsed time on
  PutInt16(r, 226, 3);
  PutInt32(r, 228, static_cast<std::int32_t>(3000000000u));
  PutInt32(r, 232, 123456);
  PutByte(r, 236, 0);
  PutInt32(r, 250, 70000);
  PutInt32(r, 254, 40000);
  return r;
}

// The user file beside a USERS.SYS: the caller, JOHN DOE, is record 3; of it
// the door reads only the date of the last call.
inline std::string SampleUsersSysUserFile() {
  Bytes users(3 * 400, ' ');
  PutText(users, 2 * 400 + 0, 25, "JOHN DOE");
  PutText(users, 2 * 400 + 87, 6, "930115");
  PutByte(users, 2 * 400 + 107, 99);
  return AsText(users);
}

}  // namespace telvo::testing
