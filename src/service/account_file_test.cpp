#include "service/account_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lowlevel/run_time_error.h"
#include "service/main_program.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

AccountRecord Account(const std::string& name, std::int16_t credits) {
  AccountRecord record = NewAccount(name);
  record.PageCredits = credits;
  record.LongDistance = 'Y';
  return record;
}

std::string FileOf(const std::vector<AccountRecord>& records) {
  std::string bytes;
  for (const AccountRecord& record : records) {
    bytes += EncodeAccountRecord(record);
  }
  return bytes;
}

// A node directory with FAXUSER.DAT as the test writes it, and a caller.
class AccountFileTest : public ::testing::Test {
 protected:
  AccountFileTest() { dir.Enter(); }

  void Caller(const std::string& full_name) {
    call.door.caller.FullName = full_name;
  }

  // Runs the body and returns the run-time error it raised.
  template <class Body>
  RunTimeError ErrorOf(Body body) {
    try {
      body();
    } catch (const RunTimeError& error) {
      return error;
    }
    ADD_FAILURE() << "no run-time error";
    return RunTimeError(0, "");
  }

  // Puts a new FAXUSER.DAT in place as another node's deletion does: a new
  // file renamed over the old one, which stays open wherever it was.
  void ReplaceFile(const std::vector<AccountRecord>& records) {
    dir.Write("FAXUSER.NEW", FileOf(records));
    ASSERT_EQ(std::rename((dir / "FAXUSER.NEW").c_str(),
                          (dir / "FAXUSER.DAT").c_str()),
              0);
  }

  // Record n of the file as it is now, as the sysop chooses it.
  static ChosenAccount Chosen(std::int32_t n, const std::string& name) {
    return {.number = n, .file = AccountFile().Id(), .name = AccountName(name)};
  }

  testing::TempDir dir;
  testing::TestDoor call;
  FaxService service{call.door};
};

// What another descriptor of the file would be refused now: the type of the
// lock standing in the way of one over [start, start + length), or F_UNLCK.
short Blocking(const std::string& path, short type, off_t start, off_t length) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock probe {};
  probe.l_type = type;
  probe.l_whence = SEEK_SET;
  probe.l_start = start;
  probe.l_len = length;
  const int result = fcntl(fd, F_OFD_GETLK, &probe);
  close(fd);
  return result == 0 ? probe.l_type : -1;
}

TEST_F(AccountFileTest, ANewCallerIsRecordOneOfANewFile) {
  Caller("John Smith");
  LookupAccount(service);

  EXPECT_EQ(service.AccountRecNo, 1);
  EXPECT_EQ(service.AccountBuffer, NewAccount("John Smith"));
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({NewAccount("John Smith")}));
}

TEST_F(AccountFileTest, LookupTakesTheFirstExactMatchOrAppends) {
  const std::string long_name = "Bartholomew Fitzgerald-Montgomery";
  const std::vector<AccountRecord> records = {
      Account("Jane Doe", 1), Account("JOHN SMITH", 2),
      Account("John Smith", 3), Account("John Smith", 4),
      Account(long_name, 5)};  // stored cut at 30 characters
  const struct {
    std::string name;
    std::int16_t number;
  } cases[] = {
      {"John Smith", 3},  // the lower of two equal names
      {"JOHN SMITH", 2},  // letter case tells accounts apart
      {"Jane Doe", 1},
      {"john smith", 6},   // no match: a new record after the last
      {long_name, 6},      // never equals its own cut name
      {"John Smith ", 6},  // the stored blanks pad; the caller's do not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("FAXUSER.DAT", FileOf(records));
    Caller(c.name);
    LookupAccount(service);

    EXPECT_EQ(service.AccountRecNo, c.number);
    if (c.number <= 5) {
      EXPECT_EQ(service.AccountBuffer, records[c.number - 1]);
      EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf(records));
    } else {
      EXPECT_EQ(service.AccountBuffer, NewAccount(c.name));
      std::vector<AccountRecord> grown = records;
      grown.push_back(NewAccount(c.name));
      EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf(grown));
    }
  }
}

// A file that takes several reads to search, its records named alike but for
// the last stored byte: a compare that stops short of 30 bytes, or a search
// that loses records where one read ends and the next begins, finds the wrong
// one. A short tail holding the name is still no record.
TEST_F(AccountFileTest, TheSearchComparesWholeNamesAcrossTheFile) {
  const std::string name = std::string(29, 'N') + "1";
  const std::string other = std::string(29, 'N') + "2";
  constexpr int kRecords = 10000;
  // Records 3048 and 3049 lie either side of where one read ends.
  const struct {
    int at;  // 0: nowhere
    std::string tail;
  } cases[] = {
      {1, ""},
      {3048, ""},
      {3049, ""},
      {6097, ""},
      {kRecords, ""},
      {0, ""},
      {0, AccountName(name) + "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    std::string bytes;
    for (int n = 1; n <= kRecords; ++n) {
      bytes += EncodeAccountRecord(NewAccount(n == c.at ? name : other));
    }
    dir.Write("FAXUSER.DAT", bytes + c.tail);
    EXPECT_EQ(AccountFile().FirstStoredAs(name), c.at);
  }
  // Only a whole stored name is looked for, never a part of one.
  EXPECT_EQ(AccountFile().FirstStoredAs(other.substr(0, 29)), 0);
}

TEST_F(AccountFileTest, AShortTailIsNeverARecordAndANewOneGoesOverIt) {
  const std::string two = FileOf({Account("Jane Doe", 1), Account("Bob", 2)});
  dir.Write("FAXUSER.DAT", two + std::string(40, 'x'));
  {
    AccountFile file;
    EXPECT_EQ(file.Count(), 2);
    EXPECT_EQ(ErrorOf([&] { file.Read(3); }).number(), kErrInputPastEnd);
  }
  Caller("Carol");
  LookupAccount(service);

  EXPECT_EQ(service.AccountRecNo, 3);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), two + FileOf({NewAccount("Carol")}));
}

TEST_F(AccountFileTest, WritesLandOnTheirOwnRecordAndNeverLeaveAHole) {
  dir.Write("FAXUSER.DAT",
            FileOf({Account("A", 1), Account("B", 2), Account("C", 3)}));
  Caller("B");
  LookupAccount(service);
  service.AccountBuffer.Protocol = 4;
  WriteBackAccount(service);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({Account("A", 1), service.AccountBuffer, Account("C", 3)}));

  // Another node's change is picked up by a re-read.
  {
    AccountFile file;
    AccountRecord changed = file.Read(2);
    changed.PageCredits = 40;
    file.Write(2, changed);
    EXPECT_EQ(file.Append(Account("D", 4)), 4);
    EXPECT_EQ(ErrorOf([&] { file.Write(6, Account("F", 6)); }).number(),
              kErrIllegalFunctionCall);
    EXPECT_EQ(file.Count(), 4);
  }
  RereadAccount(service);
  EXPECT_EQ(service.AccountBuffer.PageCredits, 40);
  EXPECT_EQ(service.AccountBuffer.Protocol, 4);

  // Before any lookup there is no record of the caller's to write.
  FaxService fresh{call.door};
  const RunTimeError error = ErrorOf([&] { WriteBackAccount(fresh); });
  EXPECT_EQ(error.number(), kErrIllegalFunctionCall);
  EXPECT_EQ(error.trap(), ErrorTrap::kReporter);
  EXPECT_EQ(AccountFile().Count(), 4);
}

// A record's lock covers its own 86 bytes and nothing else; the whole file's
// covers every record, also those not written yet. Other nodes may read beside
// a shared lock but not write.
TEST_F(AccountFileTest, LocksCoverTheirRecordOrTheWholeFile) {
  dir.Write("FAXUSER.DAT",
            FileOf({Account("A", 1), Account("B", 2), Account("C", 3)}));
  const std::string path = dir / "FAXUSER.DAT";
  const off_t size = kAccountRecordSize;
  AccountFile file;
  file.Locked(2, LockMode::kExclusive, [&] {
    EXPECT_EQ(Blocking(path, F_RDLCK, size, size), F_WRLCK);
    EXPECT_EQ(Blocking(path, F_WRLCK, 2 * size - 1, 1), F_WRLCK);
    EXPECT_EQ(Blocking(path, F_WRLCK, 0, size), F_UNLCK);
    EXPECT_EQ(Blocking(path, F_WRLCK, 2 * size, size), F_UNLCK);
  });
  file.Locked(0, LockMode::kShared, [&] {
    EXPECT_EQ(Blocking(path, F_RDLCK, 0, 0), F_UNLCK);
    EXPECT_EQ(Blocking(path, F_WRLCK, 10 * size, size), F_RDLCK);
  });
  // Let go on the way out, also when the body throws.
  EXPECT_THROW(file.Locked(0, LockMode::kExclusive,
                           [] { throw RunTimeError(kErrDiskFull, ""); }),
               RunTimeError);
  EXPECT_EQ(Blocking(path, F_WRLCK, 0, 0), F_UNLCK);
}

// A node that opened the file before another node's deletion replaced it
// works on the new file once it holds its lock, never on the old one.
TEST_F(AccountFileTest, ALockIsTakenOnTheFileThePathNamesNow) {
  dir.Write("FAXUSER.DAT", FileOf({Account("A", 1), Account("B", 2)}));
  AccountFile file;
  ReplaceFile({Account("B", 2)});
  file.Locked(1, LockMode::kExclusive, [&] {
    AccountRecord b = file.Read(1);
    b.PageCredits = 50;
    file.Write(1, b);
  });
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({Account("B", 50)}));
}

// Another node's deletion moved the caller's record (C, number 3) down; each
// step on the caller's own account finds it again by its stored name, and a
// caller whose account was deleted gets a new one, as the lookup would.
TEST_F(AccountFileTest, TheCallersRecordIsFollowedWhenAnotherNodeMovesIt) {
  dir.Write("FAXUSER.DAT",
            FileOf({Account("A", 1), Account("B", 2), Account("C", 3)}));
  Caller("C");
  LookupAccount(service);
  ASSERT_EQ(service.AccountRecNo, 3);

  ReplaceFile({Account("B", 2), Account("C", 30)});
  RereadAccount(service);
  EXPECT_EQ(service.AccountRecNo, 2);
  EXPECT_EQ(service.AccountBuffer.PageCredits, 30);

  ReplaceFile({Account("C", 30)});
  UpdateOwnAccount(service, [](AccountRecord& c) { c.PageCredits -= 5; });
  EXPECT_EQ(service.AccountRecNo, 1);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({Account("C", 25)}));

  ReplaceFile({Account("A", 1)});
  UpdateOwnAccount(service, [](AccountRecord& c) { c.Protocol = 2; });
  AccountRecord fresh = NewAccount("C");
  fresh.Protocol = 2;
  EXPECT_EQ(service.AccountRecNo, 2);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({Account("A", 1), fresh}));
}

// The sysop chose an account by number; a deletion elsewhere may move it or
// remove it before the sysop's own step lands.
TEST_F(AccountFileTest, TheSysopsStepFollowsTheChosenAccountByName) {
  dir.Write("FAXUSER.DAT",
            FileOf({Account("A", 1), Account("B", 2), Account("C", 3)}));
  const ChosenAccount a = Chosen(1, "A");
  const ChosenAccount c = Chosen(3, "C");
  ReplaceFile({Account("B", 2), Account("C", 3)});  // A went meanwhile

  const auto stored =
      UpdateAccountRecord(c, [](AccountRecord& c) { c.LongDistance = 'N'; });
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->PageCredits, 3);
  EXPECT_EQ(UpdateAccountRecord(a, [](AccountRecord&) {}), std::nullopt);

  Caller("B");
  LookupAccount(service);
  DeleteAccountRecord(service, c);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({Account("B", 2)}));
  DeleteAccountRecord(service, a);  // gone already: nothing removed
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({Account("B", 2)}));
}

// A sysop's rename, here or on another node, changes a record in place: the
// caller's account (B, number 2) keeps its number, and so does the account a
// sysop chose, whatever they are called now. Only after a deletion replaced
// the file is the caller's account looked for by the name it was last read
// under; a deletion on this node moves the number exactly.
TEST_F(AccountFileTest, ARenamedAccountKeepsItsRecord) {
  dir.Write("FAXUSER.DAT", FileOf({Account("A", 1), Account("B", 2),
                                   Account("C", 3), Account("D", 4)}));
  Caller("B");
  LookupAccount(service);
  ASSERT_EQ(service.AccountRecNo, 2);
  const ChosenAccount chosen = Chosen(2, "B");

  AccountFile().Write(2, Account("BOB", 20));  // another node's rename
  RereadAccount(service);
  EXPECT_EQ(service.AccountRecNo, 2);
  EXPECT_EQ(service.AccountBuffer, Account("BOB", 20));
  UpdateOwnAccount(service, [](AccountRecord& b) { b.PageCredits -= 5; });
  const auto edited = UpdateAccountRecord(
      chosen, [](AccountRecord& b) { b.LongDistance = 'N'; });
  ASSERT_TRUE(edited.has_value());
  EXPECT_EQ(edited->Name, AccountName("BOB"));
  AccountRecord bob = Account("BOB", 15);
  bob.LongDistance = 'N';
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({Account("A", 1), bob, Account("C", 3), Account("D", 4)}));

  // This node's sysop renames the account again and deletes A: the caller's
  // buffer still holds the old name, but the number moves with the deletion.
  UpdateAccountRecord(Chosen(2, "BOB"),
                      [](AccountRecord& b) { b.Name = AccountName("ROBERT"); });
  DeleteAccountRecord(service, Chosen(1, "A"));
  EXPECT_EQ(service.AccountRecNo, 1);
  UpdateOwnAccount(service, [](AccountRecord& b) { b.Protocol = 2; });
  AccountRecord robert = bob;
  robert.Name = AccountName("ROBERT");
  robert.Protocol = 2;
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({robert, Account("C", 3), Account("D", 4)}));

  // Another node deletes C and renames D "ROBERT" too: found by the name
  // last read, the first record under it is still the caller's.
  ReplaceFile({robert, Account("ROBERT", 4)});
  RereadAccount(service);
  EXPECT_EQ(service.AccountRecNo, 1);
  ReplaceFile({Account("C", 3), robert});
  RereadAccount(service);
  EXPECT_EQ(service.AccountRecNo, 2);
  EXPECT_EQ(service.AccountBuffer, robert);
  EXPECT_EQ(AccountFile().Count(), 2);
}

TEST_F(AccountFileTest, TheFileIsFoundUnderAnyLetterCase) {
  dir.Write("faxuser.dat", FileOf({Account("Jane Doe", 7)}));
  Caller("Jane Doe");
  LookupAccount(service);

  EXPECT_EQ(service.AccountRecNo, 1);
  EXPECT_EQ(service.AccountBuffer.PageCredits, 7);
  EXPECT_FALSE(dir.Exists("FAXUSER.DAT"));
}

// The sysop is caller "D" (record 4) and deletes accounts during the call.
TEST_F(AccountFileTest, DeletingMovesLaterRecordsDownAndTheCallerFollows) {
  const std::vector<AccountRecord> five = {Account("A", 1), Account("B", 2),
                                           Account("C", 3), Account("D", 4),
                                           Account("E", 5)};
  dir.Write("FAXUSER.DAT", FileOf(five));
  dir.Write("FAXUSER.BAK", "an older backup");
  dir.Write("FAXUSER.TMP", "left by a deletion that never finished");
  Caller("D");
  LookupAccount(service);
  ASSERT_EQ(service.AccountRecNo, 4);

  ASSERT_EQ(chmod((dir / "FAXUSER.DAT").c_str(), 0640), 0);
  DeleteAccountRecord(service, Chosen(2, "B"));
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], five[2], five[3], five[4]}));
  struct stat st;
  ASSERT_EQ(stat((dir / "FAXUSER.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("FAXUSER.BAK"), FileOf(five));
  EXPECT_FALSE(dir.Exists("FAXUSER.TMP"));
  EXPECT_EQ(service.AccountRecNo, 3);

  // The write-back reaches the caller's own record, not E's.
  service.AccountBuffer.Protocol = 6;
  WriteBackAccount(service);
  EXPECT_EQ(AccountFile().Read(3).Protocol, 6);
  EXPECT_EQ(AccountFile().Read(4), five[4]);

  // A record after the caller's own moves nothing of theirs.
  DeleteAccountRecord(service, Chosen(4, "E"));
  EXPECT_EQ(service.AccountRecNo, 3);
  EXPECT_EQ(AccountFile().Count(), 3);

  // Deleting their own account gives them a fresh one, as a new call would.
  DeleteAccountRecord(service, Chosen(3, "D"));
  EXPECT_EQ(service.AccountRecNo, 3);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], five[2], NewAccount("D")}));

  EXPECT_EQ(
      ErrorOf([&] { DeleteAccountRecord(service, Chosen(4, "E")); }).number(),
      kErrIllegalFunctionCall);
}

TEST_F(AccountFileTest, DeletingTheOnlyRecordLeavesAnEmptyFile) {
  dir.Write("FAXUSER.DAT", FileOf({Account("A", 1)}));
  Caller("Sysop");
  DeleteAccountRecord(service, Chosen(1, "A"));

  EXPECT_EQ(dir.Read("FAXUSER.BAK"), FileOf({Account("A", 1)}));
  // The caller's own lookup ran again on the emptied file.
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({NewAccount("Sysop")}));
  EXPECT_EQ(service.AccountRecNo, 1);
}

TEST_F(AccountFileTest, AFileThatCannotBeOpenedGoesToTheErrorReporter) {
  std::filesystem::create_directory(dir / "FAXUSER.DAT");
  Caller("John Smith");
  const RunTimeError error = ErrorOf([&] { LookupAccount(service); });
  EXPECT_EQ(error.number(), kErrPathFileAccess);
  EXPECT_EQ(error.trap(), ErrorTrap::kReporter);
  EXPECT_NE(error.detail().find("FAXUSER.DAT"), std::string::npos);
  EXPECT_EQ(service.AccountRecNo, 0);
}

}  // namespace
}  // namespace telvo
