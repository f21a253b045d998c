// DOOR.SYS as any bytes at all: read, written back, read again.

#include "dropfiles/door_sys.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("DOOR.SYS", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      [](CallerInfo& caller) {
        caller.DropFilePath = "DOOR.SYS";
        GetDoorSys(caller);
      },
      [](const CallerInfo& caller) { PutDoorSys(caller); });
  return 0;
}
