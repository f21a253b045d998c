#pragma once
// The caller of the in-process tests at the fax service: TestDoor's remote
// ANSI caller on a recording line, with the arrow keys on. The drop file is
// CHAIN.TXT, which the door never writes back.

#include <cstdint>
#include <string>

#include "testing/test_door.h"

namespace telvo::testing {

// is_sysop as the drop file gives it: 1 for the sysop.
inline RecordingLine& BecomeServiceCaller(TestDoor& call,
                                          const std::string& full_name,
                                          std::int16_t is_sysop = 0) {
  CallerInfo& caller = call.door.caller;
  caller.FullName = full_name;
  caller.IsSysop = is_sysop;
  caller.DropFileType = kChainTxt;
  call.door.ArrowKeyMode = 1;
  return call.GoRemoteAnsi();
}

}  // namespace telvo::testing
