#include "service/account_file.h"

#include <gtest/gtest.h>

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

  testing::TempDir dir;
  testing::TestDoor call;
  FaxService service{call.door};
};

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

  DeleteAccountRecord(service, 2);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], five[2], five[3], five[4]}));
  EXPECT_EQ(dir.Read("FAXUSER.BAK"), FileOf(five));
  EXPECT_FALSE(dir.Exists("FAXUSER.TMP"));
  EXPECT_EQ(service.AccountRecNo, 3);

  // The write-back reaches the caller's own record, not E's.
  service.AccountBuffer.Protocol = 6;
  WriteBackAccount(service);
  EXPECT_EQ(AccountFile().Read(3).Protocol, 6);
  EXPECT_EQ(AccountFile().Read(4), five[4]);

  // A record after the caller's own moves nothing of theirs.
  DeleteAccountRecord(service, 4);
  EXPECT_EQ(service.AccountRecNo, 3);
  EXPECT_EQ(AccountFile().Count(), 3);

  // Deleting their own account gives them a fresh one, as a new call would.
  DeleteAccountRecord(service, 3);
  EXPECT_EQ(service.AccountRecNo, 3);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], five[2], NewAccount("D")}));

  EXPECT_EQ(ErrorOf([&] { DeleteAccountRecord(service, 4); }).number(),
            kErrIllegalFunctionCall);
}

TEST_F(AccountFileTest, DeletingTheOnlyRecordLeavesAnEmptyFile) {
  dir.Write("FAXUSER.DAT", FileOf({Account("A", 1)}));
  Caller("Sysop");
  DeleteAccountRecord(service, 1);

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
