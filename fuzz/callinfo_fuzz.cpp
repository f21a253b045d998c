// CALLINFO.BBS as any bytes at all: read, written back, read again.

#include "dropfiles/callinfo.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("CALLINFO.BBS", fuzz::AsText(data, size));
  fuzz::ReadWriteRead(
      [](CallerInfo& caller) {
        caller.DropFilePath = "CALLINFO.BBS";
        GetCallinfo(caller);
      },
      [](const CallerInfo& caller) { PutCallinfo(caller); });
  return 0;
}
