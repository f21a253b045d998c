// DOOR32.SYS as any bytes at all. The door only reads it, never writes it back.

#include "dropfiles/door32_sys.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("DOOR32.SYS", fuzz::AsText(data, size));
  CallerInfo caller;
  caller.DropFilePath = "DOOR32.SYS";
  fuzz::Completes([&] { GetDoor32Sys(caller, fuzz::kNow); });
  return 0;
}
