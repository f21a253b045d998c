// FAXUSER.DAT as any bytes, a caller's name and a few account operations on
// it (write back, delete, append). After each the file must hold whole
// records only where the door wrote, every record it did not touch byte for
// byte, and the caller's own account where the door says it is.

#include <string>

#include "fuzz_support.h"
#include "service/account_file.h"
#include "service/main_program.h"
#include "testing/test_door.h"

using namespace telvo;

namespace {

std::string Record(const std::string& file, std::int32_t n) {
  return file.substr(static_cast<std::size_t>(n - 1) * kAccountRecordSize,
                     kAccountRecordSize);
}

std::int32_t WholeRecords(const std::string& file) {
  return static_cast<std::int32_t>(file.size() / kAccountRecordSize);
}

// The lookup finds a stored name again only if storing kept it as it was:
// at most 30 characters and no blanks at its end.
bool FindableName(const std::string& name) {
  return name.size() <= kAccountNameSize &&
         (name.empty() || name.back() != ' ');
}

void CheckOwnAccount(FaxService& service) {
  const std::string file = fuzz::ReadFile("FAXUSER.DAT");
  if (service.AccountRecNo < 1 || service.AccountRecNo > WholeRecords(file)) {
    fuzz::Finding("the caller's account number is outside the file");
  }
  if (Record(file, service.AccountRecNo) !=
      EncodeAccountRecord(service.AccountBuffer)) {
    fuzz::Finding("the caller's account on disk differs from the buffer");
  }
  if (FindableName(service.door.caller.FullName) &&
      service.AccountBuffer.Name != AccountName(service.door.caller.FullName)) {
    fuzz::Finding("the caller was given someone else's account");
  }
}

void Delete(FaxService& service, std::int32_t n) {
  const std::string before = fuzz::ReadFile("FAXUSER.DAT");
  const std::int32_t count = WholeRecords(before);
  if (count == 0) return;
  n = 1 + n % count;
  // The sysop deletes the account shown to them as record n.
  AccountRecord shown;
  const ChosenAccount chosen = ChooseAccount(n, shown);
  if (!fuzz::Completes([&] { DeleteAccountRecord(service, chosen); })) {
    fuzz::Finding("deleting an existing record failed");
  }
  std::string expected;
  for (std::int32_t i = 1; i <= count; ++i) {
    if (i != n) expected += Record(before, i);
  }
  std::string after = fuzz::ReadFile("FAXUSER.DAT");
  // The caller's own account comes back when it was the one deleted.
  if (after.size() == expected.size() + kAccountRecordSize) {
    after.resize(expected.size());
  }
  if (after != expected) fuzz::Finding("a deletion changed other records");
  if (fuzz::ReadFile("FAXUSER.BAK") != before) {
    fuzz::Finding("the backup is not the file before the deletion");
  }
  CheckOwnAccount(service);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Input: name length (mod 36), the name, operation count (mod 8), the
  // operations, then the file.
  std::string_view input = fuzz::AsText(data, size);
  auto take = [&](std::size_t n) {
    const std::string_view part = input.substr(0, n);
    input.remove_prefix(part.size());
    return part;
  };
  auto take_byte = [&]() -> std::uint8_t {
    return input.empty() ? 0 : static_cast<std::uint8_t>(take(1)[0]);
  };
  const std::string name(take(take_byte() % 36));
  const std::string operations(take(take_byte() % 8));
  const fuzz::ScratchDir scratch;
  fuzz::WriteFile("FAXUSER.DAT", input);

  testing::TestDoor test;
  test.door.caller.FullName = name;
  FaxService service(test.door);
  if (!fuzz::Completes([&] { LookupAccount(service); })) {
    fuzz::Finding("the lookup failed on a readable file");
  }
  CheckOwnAccount(service);
  const std::int16_t first = service.AccountRecNo;
  const std::int32_t count = WholeRecords(fuzz::ReadFile("FAXUSER.DAT"));
  LookupAccount(service);
  if (FindableName(name) &&
      (service.AccountRecNo != first ||
       WholeRecords(fuzz::ReadFile("FAXUSER.DAT")) != count)) {
    fuzz::Finding("a second lookup did not find the first one's account");
  }

  for (const char op : operations) {
    const auto code = static_cast<std::uint8_t>(op);
    switch (code % 3) {
      case 0:
        service.AccountBuffer.PageCredits = static_cast<std::int16_t>(code);
        WriteBackAccount(service);
        CheckOwnAccount(service);
        break;
      case 1:
        Delete(service, code / 3);
        break;
      case 2: {
        const std::int32_t n = AccountFile().Append(NewAccount("Appended"));
        const std::string file = fuzz::ReadFile("FAXUSER.DAT");
        if (file.size() != static_cast<std::size_t>(n) * kAccountRecordSize) {
          fuzz::Finding("an appended record does not end the file");
        }
        CheckOwnAccount(service);
        break;
      }
    }
  }
  return 0;
}
