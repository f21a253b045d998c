// GTUSER.BBS as any bytes at all. The door only reads it, never writes it
// back; the port and node come from the configuration beforehand.

#include "dropfiles/gtuser.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("GTUSER.BBS", fuzz::AsText(data, size));
  CallerInfo caller;
  caller.DropFilePath = "GTUSER.BBS";
  caller.ComPort = 1;
  caller.ComPortName = "COM1";
  caller.NodeNumber = 1;
  fuzz::Completes([&] { GetGtuser(caller, fuzz::kNow); });
  return 0;
}
