#include "service/account_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "errors/run_time_error.h"
#include "files/paths.h"
#include "files/replace_file.h"

namespace telvo {
namespace {

[[noreturn]] void ThrowNoRecord(std::int32_t n, const std::string& path) {
  throw RunTimeError(kErrIllegalFunctionCall,
                     path + ": no record " + std::to_string(n));
}

std::int64_t RecordOffset(std::int32_t n) {
  return static_cast<std::int64_t>(n - 1) *
         static_cast<std::int64_t>(kAccountRecordSize);
}

// AccountRecNo is a 16-bit field; a file with more accounts than it can
// number is a failure to report, not a number to wrap onto record 1.
std::int16_t OwnRecordNumber(std::int32_t n, const std::string& path) {
  if (n > std::numeric_limits<std::int16_t>::max()) {
    throw RunTimeError(kErrOverflow,
                       path + ": more accounts than a record number can hold");
  }
  return static_cast<std::int16_t>(n);
}

// The first record stored under name, or 0.
std::int32_t FirstNamed(const AccountFile& file, const std::string& name) {
  return file.FirstStoredAs(AccountName(name));
}

// The caller's record as the lookup defines it: the first whose name, without
// its padding, is the caller's full name exactly; 0 when there is none. A
// full name that ends in a blank or is longer than a record's name equals no
// stored name, so the file need not be searched for it.
std::int32_t FirstCallerMatch(const AccountFile& file,
                              const std::string& full_name) {
  if (full_name.size() > kAccountNameSize ||
      (!full_name.empty() && full_name.back() == ' ')) {
    return 0;
  }
  return file.FirstStoredAs(AccountName(full_name));
}

// The caller's record, appended as a new account when there is none. Runs
// under the whole file's exclusive lock, so no other node appends between the
// search and the write.
std::int32_t FindOrAppendCaller(AccountFile& file,
                                const std::string& full_name) {
  if (const std::int32_t n = FirstCallerMatch(file, full_name)) return n;
  const std::int16_t n = OwnRecordNumber(file.Count() + 1, file.path());
  file.Write(n, NewAccount(full_name));
  return n;
}

// Runs use(number) on the account that was record n of the file read_in,
// stored under name then, under the lock it needs. The usual case holds
// record n's own lock: while FAXUSER.DAT is still that file, record n is the
// account, whatever it is called now. Once a deletion has replaced the file,
// the search for the name holds the whole file exclusively, so that no
// deletion moves the account again meanwhile and use may append. use gets 0
// when no record holds the name.
void WithAccount(AccountFile& file, std::int32_t n, const FileIdentity& read_in,
                 const std::string& name, LockMode mode,
                 const std::function<void(std::int32_t)>& use) {
  bool done = false;
  if (n >= 1) {
    file.Locked(n, mode, [&] {
      if (file.Id() == read_in && n <= file.Count()) {
        use(n);
        done = true;
      }
    });
  }
  if (!done) {
    file.Locked(0, LockMode::kExclusive, [&] { use(FirstNamed(file, name)); });
  }
}

// The caller's own record read (and written back, with write) under its lock,
// with change applied in between; AccountBuffer and AccountRecNo are left
// holding it. A caller whose account is gone under its stored name gets what
// the lookup gives: the first record under the full name, or a new one.
void ChangeOwnAccount(FaxService& service, bool write,
                      const std::function<void(AccountRecord&)>& change) {
  if (service.AccountRecNo < 1) {
    ThrowNoRecord(service.AccountRecNo, ResolvePath(kAccountFileName));
  }
  AccountFile file;
  WithAccount(file, service.AccountRecNo, service.AccountRecNoFile,
              service.AccountBuffer.Name,
              write ? LockMode::kExclusive : LockMode::kShared,
              [&](std::int32_t n) {
                if (n == 0) {
                  n = FindOrAppendCaller(file, service.door.caller.FullName);
                }
                const std::int16_t number = OwnRecordNumber(n, file.path());
                AccountRecord record = file.Read(n);
                change(record);
                if (write) file.Write(n, record);
                service.AccountBuffer = std::move(record);
                service.AccountRecNo = number;
                service.AccountRecNoFile = file.Id();
              });
}

// Puts bytes in place of FAXUSER.DAT: written in full to a fresh FAXUSER.TMP,
// never added to a leftover one, and renamed over it; the old file stays as
// FAXUSER.BAK. Returns the new file's identity.
FileIdentity ReplaceAccountFile(const std::string& path,
                                std::string_view bytes) {
  return ReplaceFile(path, bytes,
                     {.temporary = ResolvePath(kAccountTempName),
                      .backup = ResolvePath(kAccountBackupName)});
}

// What a deletion did: which record it removed (0: none) from which file,
// and the file that replaced it.
struct Removal {
  std::int32_t number = 0;
  FileIdentity from, to;
};

// Copies every record but the chosen account into a new file that replaces
// FAXUSER.DAT. The whole file stays locked from the first read to the rename,
// so no node's change to the old file can be missed by the copy.
Removal RemoveRecord(const ChosenAccount& chosen) {
  AccountFile file;
  const std::int32_t n = chosen.number;
  if (n < 1) ThrowNoRecord(n, file.path());
  Removal removal;
  file.Locked(0, LockMode::kExclusive, [&] {
    const std::vector<AccountRecord> records = file.ReadAll();
    const auto count = static_cast<std::int32_t>(records.size());
    removal.from = file.Id();
    const std::int32_t target = removal.from == chosen.file && n <= count
                                    ? n
                                    : FirstNamed(file, chosen.name);
    if (target == 0) {
      if (n > count) ThrowNoRecord(n, file.path());
      return;
    }
    std::string copy;
    copy.reserve(static_cast<std::size_t>(count - 1) * kAccountRecordSize);
    for (std::int32_t i = 1; i <= count; ++i) {
      if (i != target) copy += EncodeAccountRecord(records[i - 1]);
    }
    removal.to = ReplaceAccountFile(file.path(), copy);
    removal.number = target;
  });
  return removal;
}

}  // namespace

AccountFile::AccountFile()
    : file_(ResolvePath(kAccountFileName), FileAccess::kReadWrite) {}

void AccountFile::Locked(std::int32_t n, LockMode mode,
                         const std::function<void()>& body) {
  if (n < 0) ThrowNoRecord(n, path());
  for (;;) {
    {
      const FileLock lock(file_, n == 0 ? 0 : RecordOffset(n),
                          n == 0 ? 0 : kAccountRecordSize, mode);
      // A deletion renames its new file in while it holds the whole file, so
      // once this lock is held the name cannot change hands until it is let go.
      if (file_.IsNamedBy(path())) {
        body();
        return;
      }
    }
    file_ = OpenFile(path(), FileAccess::kReadWrite);
  }
}

std::int32_t AccountFile::Count() const {
  const std::int64_t count =
      file_.Size() / static_cast<std::int64_t>(kAccountRecordSize);
  if (count > std::numeric_limits<std::int32_t>::max()) {
    throw RunTimeError(kErrOverflow, path() + ": too many records");
  }
  return static_cast<std::int32_t>(count);
}

AccountRecord AccountFile::Read(std::int32_t n) const {
  if (n < 1) ThrowNoRecord(n, path());
  char bytes[kAccountRecordSize];
  // A short tail is the end of the file, not the start of a record.
  if (file_.ReadAt(RecordOffset(n), bytes, kAccountRecordSize) <
      kAccountRecordSize) {
    throw RunTimeError(kErrInputPastEnd,
                       path() + ": no record " + std::to_string(n));
  }
  return DecodeAccountRecord(std::string_view(bytes, kAccountRecordSize));
}

std::int32_t AccountFile::FirstStoredAs(std::string_view stored_name) const {
  if (stored_name.size() != kAccountNameSize) return 0;
  const std::int32_t count = Count();
  if (count == 0) return 0;
  // Whole records a read, a quarter of a megabyte: big enough that the calls
  // cost little beside the copying, small enough that the block is still in
  // the processor's cache when the names are compared. It is not zeroed
  // first: only bytes that were read are looked at.
  constexpr std::size_t kRecordsARead = 3048;  // 262,128 bytes
  const auto block = std::make_unique_for_overwrite<char[]>(kRecordsARead *
                                                            kAccountRecordSize);
  const char* const name = stored_name.data();
  for (std::int32_t first = 0; first < count;) {
    const std::size_t wanted =
        std::min<std::size_t>(kRecordsARead,
                              static_cast<std::size_t>(count - first)) *
        kAccountRecordSize;
    // Cut short since the count: what is whole counts.
    const std::size_t have =
        file_.ReadAt(RecordOffset(first + 1), block.get(), wanted);
    // A compare of constant length is inlined as a few word compares: the
    // scan then costs little beside the copy that brought the bytes in.
    const std::size_t whole = have / kAccountRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
      if (std::memcmp(block.get() + i * kAccountRecordSize, name,
                      kAccountNameSize) == 0) {
        return first + static_cast<std::int32_t>(i) + 1;
      }
    }
    if (have < wanted) return 0;
    first += static_cast<std::int32_t>(whole);
  }
  return 0;
}

std::vector<AccountRecord> AccountFile::ReadAll() const {
  const std::int32_t count = Count();
  std::string bytes(static_cast<std::size_t>(count) * kAccountRecordSize, '\0');
  // Cut short since the count: what is whole counts.
  const std::size_t have = file_.ReadAt(0, bytes.data(), bytes.size());
  std::vector<AccountRecord> records;
  records.reserve(have / kAccountRecordSize);
  for (std::size_t at = 0; at + kAccountRecordSize <= have;
       at += kAccountRecordSize) {
    records.push_back(DecodeAccountRecord(
        std::string_view(bytes).substr(at, kAccountRecordSize)));
  }
  return records;
}

void AccountFile::Write(std::int32_t n, const AccountRecord& record) {
  if (n < 1 || n > Count() + 1) ThrowNoRecord(n, path());
  file_.WriteAt(RecordOffset(n), EncodeAccountRecord(record));
}

std::int32_t AccountFile::Append(const AccountRecord& record) {
  const std::int32_t n = Count() + 1;
  Write(n, record);
  return n;
}

ChosenAccount ChooseAccount(std::int32_t n, AccountRecord& record) {
  AccountFile file;
  record = file.Read(n);
  return {.number = n, .file = file.Id(), .name = record.Name};
}

std::optional<AccountRecord> UpdateAccountRecord(
    const ChosenAccount& chosen,
    const std::function<void(AccountRecord&)>& change) {
  return UnderTrap(ErrorTrap::kReporter, [&] {
    std::optional<AccountRecord> stored;
    AccountFile file;
    WithAccount(file, chosen.number, chosen.file, chosen.name,
                LockMode::kExclusive, [&](std::int32_t at) {
                  if (at == 0) return;
                  AccountRecord record = file.Read(at);
                  change(record);
                  file.Write(at, record);
                  stored = std::move(record);
                });
    return stored;
  });
}

void LookupAccount(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    service.AccountRecNo = 0;
    const std::string& full_name = service.door.caller.FullName;
    AccountFile file;
    std::int32_t n = 0;
    // Most callers have an account already: a shared look lets the other
    // nodes read on; only an append needs the file to itself, and then the
    // search is repeated in case another node appended the same caller.
    file.Locked(0, LockMode::kShared, [&] {
      n = FirstCallerMatch(file, full_name);
      if (n != 0) {
        service.AccountBuffer = file.Read(n);
        service.AccountRecNoFile = file.Id();
      }
    });
    if (n == 0) {
      file.Locked(0, LockMode::kExclusive, [&] {
        n = FindOrAppendCaller(file, full_name);
        service.AccountBuffer = file.Read(n);
        service.AccountRecNoFile = file.Id();
      });
    }
    service.AccountRecNo = OwnRecordNumber(n, file.path());
  });
}

void FollowOwnAccount(FaxService& service) {
  if (service.AccountRecNo < 1) {
    LookupAccount(service);
    return;
  }
  UnderTrap(ErrorTrap::kReporter,
            [&] { ChangeOwnAccount(service, false, [](AccountRecord&) {}); });
}

void UpdateOwnAccount(FaxService& service,
                      const std::function<void(AccountRecord&)>& change) {
  UnderTrap(ErrorTrap::kReporter,
            [&] { ChangeOwnAccount(service, true, change); });
}

void RereadAccount(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter,
            [&] { ChangeOwnAccount(service, false, [](AccountRecord&) {}); });
}

void WriteBackAccount(FaxService& service) {
  const AccountRecord buffer = service.AccountBuffer;
  UpdateOwnAccount(service, [&](AccountRecord& record) { record = buffer; });
}

void DeleteAccountRecord(FaxService& service, const ChosenAccount& chosen) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    const Removal removal = RemoveRecord(chosen);
    // This node knows which record went from the file the caller's number
    // counts in, so the number moves exactly, renamed account or not.
    if (removal.number != 0 && service.AccountRecNo >= 1 &&
        service.AccountRecNoFile == removal.from) {
      if (removal.number == service.AccountRecNo) {
        LookupAccount(service);
        return;
      }
      if (removal.number < service.AccountRecNo) --service.AccountRecNo;
      service.AccountRecNoFile = removal.to;
      return;
    }
    FollowOwnAccount(service);
  });
}

}  // namespace telvo
