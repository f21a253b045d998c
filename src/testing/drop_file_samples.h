#pragma once
// The text drop files of the board families, each as a board writes it for one
// remote caller, shared by the readers' unit tests and the end-to-end calls.
// Tests change the lines that matter to them (WithLines); the DOOR.SYS sample
// is in door_sys_fixture.h.

#include <string>

#include "testing/drop_file_lines.h"

namespace telvo::testing {

// A CALLINFO.BBS for JOHN DOE at 19200 (rate code 4) on COM2, node 2, level
// 100, with an error-correcting modem and 30 minutes left.
inline Lines SampleCallinfoBbs() {
  return {
      "JOHN DOE",
      "4",
      "SPRINGFIELD, IL",
      "100",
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
      "COM2",
      "04/01/65",
      "38400",
      "FALSE",
      "MNP/V.42bis",
      "Normal Connection",
      "2",
      "1",
  };
}

// An SFDOORS.DAT for JOHN DOE at 14400 on COM2, node 2, level 100, logged on
// at 14:30 with 40 minutes left.
inline Lines SampleSfdoorsDat() {
  return {
      "17",
      "JOHN DOE",
      "SECRET",
      "JOHN",
      "14400",
      "2",
      "40",
      "5400",
      "C:\\SF\\TEMP\\",
      "TRUE",
      "100",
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
      "2",
      "10",
      "3",
      "20",
      "250",
      "1024",
      "4096",
      "217-555-0100",
      "SPRINGFIELD, IL",
  };
}

// A CHAIN.TXT for JOHN DOE at 19200 on COM2, level 100, with 2700.5 seconds
// left; boards write more lines than the door reads.
inline Lines SampleChainTxt() {
  return {
      "17",
      "JD",
      "JOHN DOE",
      "",
      "28",
      "M",
      "1500",
      "01/15/93",
      "80",
      "24",
      "100",
      "0",
      "0",
      "1",
      "1",
      "2700.5",
      "C:\\BBS\\GFILES\\",
      "C:\\BBS\\DATA\\",
      "GFILES.LOG",
      "19200",
      "2",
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
      "1",
  };
}

// A DORINFO1.DEF for JOHN DOE on COM2 at 19200, level 100, in colour, with 45
// minutes left; numbers carry the blank that stands for a plus sign.
inline Lines SampleDorinfoDef() {
  return {
      "TELVO TEST BBS",
      "ALICE",
      "SYSOP",
      "COM2",
      "19200 BAUD,N,8,1",
      " 0",
      "JOHN",
      "DOE",
      "SPRINGFIELD, IL",
      "1",
      " 100",
      " 45",
      "-1",
  };
}

// The items of GTUSER.BBS's one line: JOHN DOE, privilege A, at 2400 behind a
// 19200 port, on ANSI, logged on at 14:05 with limits of 60 and 45 minutes.
// Tests change one or two items with designated initializers.
struct GtuserItems {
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

}  // namespace telvo::testing
