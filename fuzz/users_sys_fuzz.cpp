// The PCBOARD.SYS beside a USERS.SYS as any bytes (the first 128 of the
// input) and the USERS.SYS as the rest: read, both written back, read again.

#include "dropfiles/pcboard_sys.h"
#include "dropfiles/users_sys.h"
#include "fuzz_support.h"
#include "pcboard_node.h"

using namespace telvo;

namespace {

std::string NoEnvironment(const std::string&) { return ""; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("PCBOARD.SYS", input.substr(0, kPcboardSysRecordSize));
  fuzz::WriteFile("USERS.SYS", input.size() > kPcboardSysRecordSize
                                   ? input.substr(kPcboardSysRecordSize)
                                   : std::string_view());
  fuzz::WriteFile("PCBOARD.DAT", fuzz::PcboardDatText());
  fuzz::WriteFile("USERS", fuzz::PcboardUsersFile());
  fuzz::ReadWriteRead(
      [](CallerInfo& caller) {
        caller.DropFilePath = "USERS.SYS";
        GetUsersSys(caller, NoEnvironment);
      },
      [](const CallerInfo& caller) { PutUsersSys(caller, fuzz::kNow); });
  return 0;
}
