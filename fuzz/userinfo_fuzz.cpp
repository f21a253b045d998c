// USERINFO.DAT as any bytes at all, over a sound DOOR.SYS beside it: read, the
// DOOR.SYS written back, both read again.

#include "dropfiles/door_sys.h"
#include "fuzz_support.h"
#include "testing/door_sys_fixture.h"

using namespace telvo;

namespace {

// What start-up does for this family: the DOOR.SYS first, then USERINFO.DAT
// over it; the DOOR.SYS is what goes back.
void Read(CallerInfo& caller) {
  caller.DropFilePath = "DOOR.SYS";
  GetDoorSys(caller);
  caller.DropFilePath = "USERINFO.DAT";
  GetUserinfo(caller);
}

void Write(CallerInfo caller) {
  caller.DropFilePath = "DOOR.SYS";
  PutDoorSys(caller);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("DOOR.SYS", testing::JoinCrLf(testing::SampleDoorSys()));
  fuzz::WriteFile("USERINFO.DAT", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(Read, Write);
  return 0;
}
