#include "service/account_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "lowlevel/run_time_error.h"
#include "platform/paths.h"

namespace telvo {
namespace {

[[noreturn]] void ThrowErrno(int err, const std::string& path) {
  throw RunTimeError(ErrorNumberForErrno(err),
                     path + ": " + std::strerror(err));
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

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view()
                                       : text.substr(0, end + 1);
}

// Copies every record but n into a fresh FAXUSER.TMP, then puts the copy in
// place of FAXUSER.DAT, whose old contents become FAXUSER.BAK.
void RemoveRecord(std::int32_t n) {
  std::string path;
  const std::string temp = ResolvePath(kAccountTempName);
  {
    AccountFile source;
    path = source.path();
    const std::int32_t count = source.Count();
    if (n < 1 || n > count) {
      throw RunTimeError(kErrIllegalFunctionCall,
                         path + ": no record " + std::to_string(n));
    }
    const int fd = OpenOrThrow(temp, O_WRONLY | O_CREAT | O_TRUNC);
    try {
      std::string copy;
      copy.reserve(static_cast<std::size_t>(count - 1) * kAccountRecordSize);
      for (std::int32_t i = 1; i <= count; ++i) {
        if (i != n) copy += EncodeAccountRecord(source.Read(i));
      }
      WriteAllAt(fd, copy, 0, temp);
      if (fsync(fd) != 0) ThrowErrno(errno, temp);
    } catch (...) {
      close(fd);
      throw;
    }
    if (close(fd) != 0) ThrowErrno(errno, temp);
  }
  const std::string backup = ResolvePath(kAccountBackupName);
  if (unlink(backup.c_str()) != 0 && errno != ENOENT) {
    ThrowErrno(errno, backup);
  }
  if (rename(path.c_str(), backup.c_str()) != 0) ThrowErrno(errno, path);
  if (rename(temp.c_str(), path.c_str()) != 0) ThrowErrno(errno, temp);
}

}  // namespace

AccountFile::AccountFile()
    : path_(ResolvePath(kAccountFileName)),
      fd_(OpenOrThrow(path_, O_RDWR | O_CREAT)) {}

AccountFile::~AccountFile() {
  if (fd_ >= 0) close(fd_);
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
  if (n < 1) {
    throw RunTimeError(kErrIllegalFunctionCall,
                       path_ + ": no record " + std::to_string(n));
  }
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

void AccountFile::Write(std::int32_t n, const AccountRecord& record) {
  if (n < 1 || n > Count() + 1) {
    throw RunTimeError(kErrIllegalFunctionCall,
                       path_ + ": no record " + std::to_string(n));
  }
  WriteAllAt(fd_, EncodeAccountRecord(record), RecordOffset(n), path_);
}

std::int32_t AccountFile::Append(const AccountRecord& record) {
  const std::int32_t n = Count() + 1;
  Write(n, record);
  return n;
}

void LookupAccount(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    service.AccountRecNo = 0;
    const std::string& fullName = service.door.caller.FullName;
    AccountFile file;
    const std::int32_t count = file.Count();
    for (std::int32_t n = 1; n <= count; ++n) {
      AccountRecord record = file.Read(n);
      if (WithoutTrailingBlanks(record.Name) == fullName) {
        service.AccountRecNo = OwnRecordNumber(n, file.path());
        service.AccountBuffer = std::move(record);
        return;
      }
    }
    const std::int16_t number = OwnRecordNumber(count + 1, file.path());
    service.AccountBuffer = NewAccount(fullName);
    file.Write(number, service.AccountBuffer);
    service.AccountRecNo = number;
  });
}

void FollowOwnAccount(FaxService& service) { LookupAccount(service); }

void RereadAccount(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    service.AccountBuffer = AccountFile().Read(service.AccountRecNo);
  });
}

void WriteBackAccount(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    AccountFile().Write(service.AccountRecNo, service.AccountBuffer);
  });
}

void DeleteAccountRecord(FaxService& service, std::int32_t n) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    RemoveRecord(n);
    FollowOwnAccount(service);
  });
}

}  // namespace telvo
