// CHAIN.TXT as any bytes at all. The door only reads it, never writes it back.

#include "dropfiles/chain_txt.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("CHAIN.TXT", fuzz::AsText(data, size));
  CallerInfo caller;
  caller.DropFilePath = "CHAIN.TXT";
  fuzz::Completes([&] { GetChainTxt(caller); });
  return 0;
}
