#pragma once
// FAXUSER.DAT, the fax service's accounts: a headerless file of 86-byte
// records numbered from 1, shared with the other nodes of the board. Every
// operation opens the file, does its work and closes it again, so no node
// holds it across a menu action. A short tail left by a crash or a foreign
// writer is never a record: it is not counted, not read, and the next new
// record is written over it.
//
// Nodes take turns through advisory locks: a change to a record holds that
// record's lock from the read to the write, so no node's update is lost to
// another's; a lookup that appends and a deletion hold the whole file. A
// deletion replaces the file, so a node that opened the old one re-opens it
// once it has its lock. Only a deletion moves records: a record number holds
// for as long as the file it was read in is still FAXUSER.DAT, even when the
// sysop has renamed the account meanwhile. Once a deletion has replaced the
// file, the account is looked for again by the name it was last read under.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_identity.h"
#include "files/file_lock.h"
#include "files/open_file.h"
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
  AccountFile(const AccountFile&) = delete;
  AccountFile& operator=(const AccountFile&) = delete;

  // The file as found on disk (or created).
  const std::string& path() const { return file_.path(); }
  // Which file is open here; inside Locked, the one the path names.
  FileIdentity Id() const { return file_.Identity(); }

  // Runs body while this node holds a lock on record n (n = 0: the whole
  // file) of the file that the path names at that moment: when a deletion has
  // put a new file in place of the one open here, the new one is opened and
  // locked instead. The lock is released when body returns or throws.
  void Locked(std::int32_t n, LockMode mode, const std::function<void()>& body);

  // The record operations below take no lock of their own: whoever shares the
  // file with other nodes calls them inside Locked.

  // Whole records in the file now; another node may have added some since the
  // last count.
  std::int32_t Count() const;
  // Record n, 1 to Count(); beyond that Input Past End.
  AccountRecord Read(std::int32_t n) const;
  // Every whole record, read in one go: a search under the whole file's lock
  // keeps the other nodes waiting no longer than it must.
  std::vector<AccountRecord> ReadAll() const;
  // The number of the first record stored under stored_name, which is a name
  // as a record holds it (AccountName's 30 blank-padded bytes), or 0. A name
  // of any other length is in no record.
  std::int32_t FirstStoredAs(std::string_view stored_name) const;
  // Replaces record n, 1 to Count(), or adds it as n = Count() + 1; any other
  // n is an Illegal Function Call rather than a file with a hole in it.
  void Write(std::int32_t n, const AccountRecord& record);
  // Adds the record after the last whole one; returns its number.
  std::int32_t Append(const AccountRecord& record);

 private:
  OpenFile file_;
};

// An account as the sysop chose it: its record number in the file it was
// read from, and the name it was stored under then.
struct ChosenAccount {
  std::int32_t number = 0;
  FileIdentity file;
  std::string name;
};

// The account at record n of FAXUSER.DAT as it is now, with the record read.
ChosenAccount ChooseAccount(std::int32_t n, AccountRecord& record);

// Changes the account the sysop chose as one locked step: change gets the
// record as it is on disk now and edits it in place, and it is written back.
// The account is followed when a deletion has moved it; when it is gone,
// nothing is written and nullopt comes back, otherwise the record as stored.
std::optional<AccountRecord> UpdateAccountRecord(
    const ChosenAccount& chosen,
    const std::function<void(AccountRecord&)>& change);

// Finds the caller's account by FullName (exact, letter case included, the
// stored name's trailing blanks ignored; the first match wins) or appends a
// new one, and leaves it in AccountBuffer with its number in AccountRecNo.
void LookupAccount(FaxService& service);

// Finds the caller's own record again, so that a later write-back cannot
// land on someone else's account: AccountRecNo while the file is the one it
// was found in; after a deletion replaced the file, the first record stored
// under AccountBuffer's name, or else the lookup again (which makes a new
// account when the caller's is gone).
void FollowOwnAccount(FaxService& service);

// The caller's own record changed as one locked step: change gets the record
// as it is on disk now (followed if a deletion moved it), it is written back,
// and AccountBuffer, AccountRecNo and AccountRecNoFile are left holding it.
// Before any lookup there is no record to change: Illegal Function Call.
void UpdateOwnAccount(FaxService& service,
                      const std::function<void(AccountRecord&)>& change);

// AccountBuffer = the caller's own record, as it is on disk now.
void RereadAccount(FaxService& service);

// The caller's own record = AccountBuffer.
void WriteBackAccount(FaxService& service);

// Removes the account the sysop chose: the records after it move down by
// one, the previous file stays as FAXUSER.BAK, and the caller's own record is
// followed to its new number (a caller whose own account went gets a new
// one, as the lookup makes it). If another node's deletion moved the chosen
// account meanwhile it is followed by name; if it is gone already, nothing is
// removed. A number outside 1 to the count with no such account is an
// Illegal Function Call. The new file is written in full to a fresh
// FAXUSER.TMP (never added to a leftover one) and renamed over FAXUSER.DAT,
// so a failure leaves the old file as it was.
void DeleteAccountRecord(FaxService& service, const ChosenAccount& chosen);

}  // namespace telvo
