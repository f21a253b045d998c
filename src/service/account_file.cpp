#include "service/account_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "errors/run_time_error.h"
#include "platform/paths.h"

namespace telvo {
namespace {

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
  throw RunTimeError(ErrorNumberForErrno(err),
                     path + ": " + std::strerror(err));
}

[[noreturn]] void ThrowNoRecord(std::int32_t n, const std::string& path) {
  throw RunTimeError(kErrIllegalFunctionCall,
                     path + ": no record " + std::to_string(n));
}

int OpenOrThrow(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowErrno(errno, path);
  return fd;
}

off_t RecordOffset(std::int32_t n) {
  return static_cast<off_t>(n - 1) * static_cast<off_t>(kAccountRecordSize);
}

void WriteAllAt(int fd, std::string_view bytes, off_t at,
                const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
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
void WithAccount(AccountFile& file, std::int32_t n,
                 const AccountFileId& read_in, const std::string& name,
                 LockMode mode, const std::function<void(std::int32_t)>& use) {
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

// The directory that holds path, for syncing a rename in it.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool NoHardLinks(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

// Puts bytes in place of the file at path: written in full to a fresh
// FAXUSER.TMP beside it with the old file's owner and permissions, flushed, and
// renamed over it; the old file stays as FAXUSER.BAK. A failure before the
// rename (a full disk, say) leaves the old file as it was and removes the
// temporary. Returns the new file's identity.
AccountFileId ReplaceAccountFile(const std::string& path,
                                 std::string_view bytes) {
  struct stat old;
  if (stat(path.c_str(), &old) != 0) ThrowErrno(errno, path);
  const std::string temp = ResolvePath(kAccountTempName);
  int fd = OpenOrThrow(temp, O_WRONLY | O_CREAT | O_TRUNC);
  auto abandon = [&](int err, const std::string& where) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    ThrowErrno(err, where);
  };
  try {
    WriteAllAt(fd, bytes, 0, temp);
  } catch (const RunTimeError&) {
    close(fd);
    unlink(temp.c_str());
    throw;
  }
  // Only a privileged door can hand the file back to another owner; an
  // ordinary one writes its own files and loses nothing by the refusal.
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
    abandon(errno, temp);
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) abandon(errno, temp);
  if (fsync(fd) != 0) abandon(errno, temp);
  AccountFileId id;
  try {
    id = AccountFileIdOf(fd, temp);
  } catch (const RunTimeError&) {
    close(fd);
    unlink(temp.c_str());
    throw;
  }
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) abandon(errno, temp);

  const std::string backup = ResolvePath(kAccountBackupName);
  if (unlink(backup.c_str()) != 0 && errno != ENOENT) abandon(errno, backup);
  // The backup is a second name for the old file, so FAXUSER.DAT never goes
  // missing: a node opening it meanwhile would create an empty one. Only
  // where the file system has no hard links does the old file move aside.
  bool moved = false;
  if (link(path.c_str(), backup.c_str()) != 0) {
    if (!NoHardLinks(errno)) abandon(errno, backup);
    if (rename(path.c_str(), backup.c_str()) != 0) abandon(errno, path);
    moved = true;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    if (moved) rename(backup.c_str(), path.c_str());
    abandon(err, path);
  }
  // Make the rename itself durable; the new file is complete either way.
  const int dir =
      open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return id;
}

// What a deletion did: which record it removed (0: none) from which file,
// and the file that replaced it.
struct Removal {
  std::int32_t number = 0;
  AccountFileId from, to;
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
    : path_(ResolvePath(kAccountFileName)),
      fd_(OpenOrThrow(path_, O_RDWR | O_CREAT)) {}

AccountFile::~AccountFile() {
  if (fd_ >= 0) close(fd_);
}

void AccountFile::Locked(std::int32_t n, LockMode mode,
                         const std::function<void()>& body) {
  if (n < 0) ThrowNoRecord(n, path_);
  for (;;) {
    {
      const AccountLock lock(fd_, n == 0 ? 0 : RecordOffset(n),
                             n == 0 ? 0 : kAccountRecordSize, mode, path_);
      // A deletion renames its new file in while it holds the whole file, so
      // once this lock is held the name cannot change hands until it is let go.
      if (IsCurrent()) {
        body();
        return;
      }
    }
    Reopen();
  }
}

bool AccountFile::IsCurrent() const {
  struct stat open_file;
  if (fstat(fd_, &open_file) != 0) ThrowErrno(errno, path_);
  struct stat named;
  if (stat(path_.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    ThrowErrno(errno, path_);
  }
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

void AccountFile::Reopen() {
  const int fd = OpenOrThrow(path_, O_RDWR | O_CREAT);
  close(fd_);
  fd_ = fd;
}

std::int32_t AccountFile::Count() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowErrno(errno, path_);
  const off_t count = st.st_size / static_cast<off_t>(kAccountRecordSize);
  if (count > std::numeric_limits<std::int32_t>::max()) {
    throw RunTimeError(kErrOverflow, path_ + ": too many records");
  }
  return static_cast<std::int32_t>(count);
}

AccountRecord AccountFile::Read(std::int32_t n) const {
  if (n < 1) ThrowNoRecord(n, path_);
  char bytes[kAccountRecordSize];
  std::size_t have = 0;
  while (have < kAccountRecordSize) {
    const ssize_t got = pread(fd_, bytes + have, kAccountRecordSize - have,
                              RecordOffset(n) + static_cast<off_t>(have));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    // A short tail is the end of the file, not the start of a record.
    if (got == 0) {
      throw RunTimeError(kErrInputPastEnd,
                         path_ + ": no record " + std::to_string(n));
    }
    have += static_cast<std::size_t>(got);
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
    const off_t at = RecordOffset(first + 1);
    std::size_t have = 0;
    while (have < wanted) {
      const ssize_t got = pread(fd_, block.get() + have, wanted - have,
                                at + static_cast<off_t>(have));
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, path_);
      }
      if (got == 0) break;  // cut short since the count: what is whole counts
      have += static_cast<std::size_t>(got);
    }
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
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = pread(fd_, bytes.data() + have, bytes.size() - have,
                              static_cast<off_t>(have));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    if (got == 0) break;  // cut short since the count: what is whole counts
    have += static_cast<std::size_t>(got);
  }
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
  if (n < 1 || n > Count() + 1) ThrowNoRecord(n, path_);
  WriteAllAt(fd_, EncodeAccountRecord(record), RecordOffset(n), path_);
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
