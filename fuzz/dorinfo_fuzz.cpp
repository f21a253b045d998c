// DORINFO1.DEF as any bytes at all: read, written back, read again.

#include "dropfiles/dorinfo.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("DORINFO1.DEF", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      [](CallerInfo& caller) {
        caller.DropFilePath = "DORINFO1.DEF";
        GetDorinfo(caller, fuzz::kNow);
      },
      [](const CallerInfo& caller) { PutDorinfo(caller); });
  return 0;
}
