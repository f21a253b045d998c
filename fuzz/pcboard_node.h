#pragma once
// The board files that both PCBoard families read besides their drop file:
// PCBOARD.DAT naming the user file and the caller log, and a user file of
// twenty records. Both stay in the scratch directory.

#include <string>

#include "dropfiles/pcboard_user_file.h"
#include "fuzz_support.h"

namespace telvo::fuzz {

inline constexpr std::size_t kPcboardUsers = 20;

inline std::string PcboardDatText() {
  std::string text;
  for (int line = 1; line <= 120; ++line) {
    text += line == 29 ? "USERS" : line == 30 ? "CALLERS" : "0";
    text += "\r\n";
  }
  return text;
}

// Each record a different digit throughout, so the items taken from it are
// numbers and dates of some sort.
inline std::string PcboardUsersFile() {
  std::string users;
  for (std::size_t n = 0; n < kPcboardUsers; ++n) {
    users.append(kPcboardUserRecordSize, static_cast<char>('0' + n % 10));
  }
  return users;
}

// A PCBOARD.DAT given by the fuzzer names its files, so it must not name one
// outside the scratch directory.
inline bool StaysInScratchDir(std::string_view pcboard_dat) {
  return pcboard_dat.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace telvo::fuzz
