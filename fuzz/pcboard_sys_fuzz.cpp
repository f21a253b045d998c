// PCBOARD.SYS as any bytes (the first 128 of the input) and, when the input
// goes on, PCBOARD.DAT as the rest: read, written back, read again.

#include "dropfiles/pcboard_sys.h"
#include "fuzz_support.h"
#include "pcboard_node.h"

using namespace telvo;

namespace {

std::string NoEnvironment(const std::string&) { return ""; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  static const std::string board_dat = fuzz::PcboardDatText();
  const std::string_view record = input.substr(0, kPcboardSysRecordSize);
  const std::string_view dat = input.size() > kPcboardSysRecordSize
                                   ? input.substr(kPcboardSysRecordSize)
                                   : std::string_view(board_dat);
  if (!fuzz::StaysInScratchDir(dat)) return -1;
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("PCBOARD.SYS", record);
  fuzz::WriteFile("PCBOARD.DAT", dat);
  fuzz::WriteFile("USERS", fuzz::PcboardUsersFile());
  fuzz::ReadWriteRead(
      [](CallerInfo& caller) {
        caller.DropFilePath = "PCBOARD.SYS";
        GetPcboardSys(caller, NoEnvironment);
      },
      [](const CallerInfo& caller) { PutPcboardSys(caller, fuzz::kNow); });
  return 0;
}
