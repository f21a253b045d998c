#pragma once
// FAXUSER.DAT, the fax service's accounts: a headerless file of 86-byte
// records numbered from 1, shared with the other nodes of the board. Every
// operation opens the file, does its work and closes it again, so no node
// holds it across a menu action. A short tail left by a crash or a foreign
// writer is never a record: it is not counted, not read, and the next new
// record is written over it.

#include <cstdint>
#include <string>
#include <string_view>

#include "service/account_record.h"
#include "service/main_program.h"

namespace telvo {

inline constexpr std::string_view kAccountFileName = "FAXUSER.DAT";
// A deletion copies into the temporary and keeps the previous file as the
// backup until the next deletion.
inline constexpr std::string_view kAccountTempName = "FAXUSER.TMP";
inline constexpr std::string_view kAccountBackupName = "FAXUSER.BAK";

// FAXUSER.DAT in the current directory, open for record access while the
// object lives; the name is matched without regard to letter case and the file
// is created empty when there is none. Failures throw RunTimeError with the
// system's reason.
class AccountFile {
 public:
  AccountFile();
  ~AccountFile();
  AccountFile(const AccountFile&) = delete;
  AccountFile& operator=(const AccountFile&) = delete;

  // The file as found on disk (or created).
  const std::string& path() const { return path_; }

  // Whole records in the file now; another node may have added some since the
  // last count.
  std::int32_t Count() const;
  // Record n, 1 to Count(); beyond that Input Past End.
  AccountRecord Read(std::int32_t n) const;
  // Replaces record n, 1 to Count(), or adds it as n = Count() + 1; any other
  // n is an Illegal Function Call rather than a file with a hole in it.
  void Write(std::int32_t n, const AccountRecord& record);
  // Adds the record after the last whole one; returns its number.
  std::int32_t Append(const AccountRecord& record);

 private:
  std::string path_;
  int fd_ = -1;
};

// Finds the caller's account by FullName (exact, letter case included, the
// stored name's trailing blanks ignored; the first match wins) or appends a
// new one, and leaves it in AccountBuffer with its number in AccountRecNo.
void LookupAccount(FaxService& service);

// Finds the caller's own record again after records moved, by repeating the
// lookup, so that a later write-back cannot land on someone else's account.
void FollowOwnAccount(FaxService& service);

// AccountBuffer = record AccountRecNo, as it is on disk now.
void RereadAccount(FaxService& service);

// Record AccountRecNo = AccountBuffer.
void WriteBackAccount(FaxService& service);

// Removes record n (1 to the count): the records after it move down by one,
// the previous file stays as FAXUSER.BAK, and the caller's own record is
// followed to its new number. A FAXUSER.TMP left by an interrupted deletion is
// started afresh, never added to.
void DeleteAccountRecord(FaxService& service, std::int32_t n);

}  // namespace telvo
