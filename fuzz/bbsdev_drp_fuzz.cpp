// BBSDEV.DRP as any bytes at all. The door only reads it, never writes it
// back; whatever it accepts must leave a caller record the rest of the door
// can use.

#include "dropfiles/bbsdev_drp.h"
#include "fuzz_support.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  CallerInfo caller;
  // 2026-12-12 10:00:00 UTC, the clock of fuzz::kNow.
  constexpr std::int64_t kUtcNow = 1797069600;
  const bool read = fuzz::Completes([&] {
    ReadBbsdevDrp(caller, fuzz::AsText(data, size), "BBSDEV.DRP", fuzz::kNow,
                  kUtcNow);
  });
  if (!read) return 0;
  if (caller.FullName.empty()) fuzz::Finding("a caller without a name");
  if (caller.MinutesLeft < 0 || caller.NodeNumber < 1) {
    fuzz::Finding("minutes or node out of range");
  }
  if (caller.Charset == CharacterSet::kUnknown) {
    fuzz::Finding("no character set decided");
  }
  return 0;
}
