// SFDOORS.DAT as any bytes at all: read, written back, read again.

#include "dropfiles/sfdoors.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("SFDOORS.DAT", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      [](CallerInfo& caller) {
        caller.DropFilePath = "SFDOORS.DAT";
        GetSfdoors(caller, fuzz::kNow);
      },
      [](const CallerInfo& caller) { PutSfdoors(caller); });
  return 0;
}
