// FAXLOCAL.TXT as any bytes at all. Every entry loaded must be found again,
// and no list ever gains more entries than the file has lines.

#include <algorithm>

#include "fuzz_support.h"
#include "service/main_program.h"
#include "service/prefix_lists.h"
#include "testing/test_door.h"

using namespace telvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("FAXLOCAL.TXT", text);
  testing::TestDoor test;
  test.door.caller.LocalDisplay = -1;
  FaxService service(test.door);
  if (!fuzz::Completes([&] { LoadPrefixLists(service); })) return 0;

  const PrefixList& list = service.LocalPrefixes;
  const std::size_t line_ends =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                               std::count(text.begin(), text.end(), '\r'));
  if (list.empty() || list[0] != 0) fuzz::Finding("index 0 is not kept at 0");
  if (list.size() - 1 > line_ends + 1) {
    fuzz::Finding("more entries than lines");
  }
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (!PrefixListed(list, list[i])) fuzz::Finding("an entry is not found");
  }
  // Files that were not there leave their lists as they were.
  if (service.Zone1Prefixes != PrefixList(2, 0)) {
    fuzz::Finding("a missing file changed its list");
  }
  return 0;
}
