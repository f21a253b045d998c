#pragma once
// A DOOR.SYS as a board writes it for a caller on COM1, one entry per line,
// for tests to adjust line by line (index 0 is line 1).

#include <string>
#include <vector>

#include "testing/drop_file_lines.h"

namespace telvo::testing {

inline std::vector<std::string> SampleDoorSys() {
  return {"COM1:",
          "38400",
          "8",
          "2",
          "38400",
          "Y",
          "N",
          "Y",
          "Y",
          "JOHN Q DOE",
          "SPRINGFIELD, IL",
          "217-555-0142",
          "217-555-0143",
          "SECRET",
          "50",
          "12",
          "11/28/26",
          "2700",
          "45",
          "GR",
          "24",
          "N",
          "1,2,5",
          "2",
          "01/01/99",
          "57",
          "Z",
          "3",
          "14",
          "120",
          "2048",
          "07/04/70",
          "/bbs/",
          "/bbs/gen/",
          "BOB SYSOP",
          "JQD",
          "23:30",
          "Y",
          "Y",
          "Y",
          "7",
          "0",
          "11/20/26",
          "09:40",
          "18:05",
          "20",
          "1",
          "300",
          "1200",
          "Faxes a lot",
          "4",
          "9"};
}

inline std::string JoinCrLf(const std::vector<std::string>& lines) {
  return JoinLines(lines, "\r\n");
}

}  // namespace telvo::testing
