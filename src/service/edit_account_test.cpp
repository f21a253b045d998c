#include "service/edit_account.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "service/account_file.h"
#include "service/sysop_menu.h"
#include "testing/occurrences.h"
#include "testing/service_call_fixture.h"

namespace telvo {
namespace {

using namespace std::literals;
using testing::Occurrences;

AccountRecord Account(const std::string& name, std::int16_t credits) {
  AccountRecord record = NewAccount(name);
  record.PageCredits = credits;
  record.PagesSent = 9;
  record.Protocol = 6;
  record.LongDistance = 'Y';
  record.Reserved = std::string(48, '7') + "x";  // carried, never rewritten
  return record;
}

std::string FileOf(const std::vector<AccountRecord>& records) {
  std::string bytes;
  for (const AccountRecord& record : records) {
    bytes += EncodeAccountRecord(record);
  }
  return bytes;
}

// The sysop, caller "D", is record 4 of five accounts, on a remote ANSI line.
class EditAccountTest : public testing::ServiceCallFixture {
 protected:
  EditAccountTest() : ServiceCallFixture("D", /*is_sysop=*/1) {
    dir.Write("FAXUSER.DAT", FileOf(five));
    LookupAccount(service);
  }

  // Keys that the sysop types only once the door waits for them, after
  // `between` has run (another node's write, say).
  void QueueLater(
      std::string keys, std::function<void()> between = [] {}) {
    call.clock.At(1s, [this, keys, between] {
      between();
      line->Queue(keys);
    });
  }

  const std::vector<AccountRecord> five = {Account("A", 1), Account("B", 2),
                                           Account("C", 3), Account("D", 4),
                                           Account("E", 5)};
};

TEST_F(EditAccountTest, EveryFieldIsEditedAndTheRecordWrittenOnQ) {
  line->Queue(
      "2\r"
      "a"
      "new name\r"
      "b"
      "150\r"
      "c"
      "32767"
      "d"
      "n");
  // Another node charges B meanwhile; the edit was read before and wins.
  QueueLater("q", [] {
    AccountFile file;
    AccountRecord b = file.Read(2);
    b.PageCredits = 0;
    file.Write(2, b);
  });
  EditAccount(service);

  AccountRecord edited = five[1];
  edited.Name = AccountName("NEW NAME");
  edited.PageCredits = 150;
  edited.PagesSent = 32767;
  edited.LongDistance = 'N';
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], edited, five[2], five[3], five[4]}));
  EXPECT_EQ(service.AccountRecNo, 4);
  EXPECT_EQ(service.AccountBuffer, five[3]);
  // Leaving the record with Q also left EditAccount: no prompt came again.
  EXPECT_EQ(Occurrences(line->sent(), "Enter User Number to Edit"), 1u);
  EXPECT_EQ(Occurrences(line->sent(), "Enter Field Letter to Edit [Q=Quit] : "),
            5u);
  EXPECT_FALSE(line->DataReady());
}

// Answers that change nothing leave the file unwritten, so another node's
// change to the same record in the meantime survives.
TEST_F(EditAccountTest, NothingChangedMeansNothingWritten) {
  line->Queue(
      "3\r"
      "a\r"
      "b-5\r"
      "c-0.4\r"
      "dx"
      "z"
      "\r"
      "\0H"sv);
  AccountRecord charged = five[2];
  charged.PageCredits = 0;
  QueueLater("Q", [&] { AccountFile().Write(3, charged); });
  EditAccount(service);

  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], five[1], charged, five[3], five[4]}));
}

// While the sysop types, another node charges C and deletes A, which moves C
// to number 2. Only the field the sysop set is written, onto C where it is
// now, so the charge survives.
TEST_F(EditAccountTest, TheEditLandsOnTheChosenAccountBesideOtherNodesChanges) {
  line->Queue(
      "3\r"
      "dn");
  AccountRecord charged = five[2];
  charged.PageCredits = 0;
  charged.PagesSent = 12;
  QueueLater("q", [&] {
    dir.Write("FAXUSER.NEW", FileOf({five[1], charged, five[3], five[4]}));
    std::filesystem::rename(dir / "FAXUSER.NEW", dir / "FAXUSER.DAT");
  });
  EditAccount(service);

  AccountRecord edited = charged;
  edited.LongDistance = 'N';
  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[1], edited, five[3], five[4]}));
  EXPECT_EQ(service.EditRecord, edited);
}

TEST_F(EditAccountTest, CountAnswersOfZeroOrMoreUpTo32767AreStored) {
  const struct {
    std::string_view letter;
    std::string_view answer;  // Enter follows when it is shorter than 5
    std::int16_t stored;      // -1: the field is left as it was (9)
    bool refused_aloud;
  } cases[] = {
      {"b", "32767", 32767, false}, {"b", "32768", -1, true},
      {"c", "99999", -1, true},     {"c", "40000", -1, true},
      {"b", "-5", -1, false},       {"c", "-.5", -1, false},
      {"b", "-0", 0, false},        {"c", "", 0, false},
      {"b", "abc", 0, false},       {"c", "12.5", 12, false},
      {"b", " 7x", 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.letter) + " " + std::string(c.answer));
    AccountRecord start = five[0];
    start.PageCredits = 9;
    AccountFile().Write(1, start);
    line->ClearSent();

    std::string keys = "1\r" + std::string(c.letter) + std::string(c.answer);
    if (c.answer.size() < 5) keys += "\r";
    if (c.refused_aloud) keys += "\r";  // the pause after the message
    line->Queue(keys + "q");
    EditAccount(service);

    const AccountRecord after = AccountFile().Read(1);
    const std::int16_t field =
        c.letter == "b" ? after.PageCredits : after.PagesSent;
    EXPECT_EQ(field, c.stored == -1 ? 9 : c.stored);
    EXPECT_EQ(
        line->sent().find("Too large: 32767 is the most") != std::string::npos,
        c.refused_aloud);
    EXPECT_FALSE(line->DataReady());
  }
}

// Numbers that are not on file, and a listing, all come back to the prompt.
TEST_F(EditAccountTest, OnlyNumbersOnFileAreChosenAndQuestionMarkLists) {
  for (auto* run : {&EditAccount, &DeleteAccount}) {
    line->ClearSent();
    line->Queue(
        "0\r"
        "6\r"
        "-1\r"
        "abc"
        "?\r"
        "q\r");
    run(service);

    EXPECT_EQ(Occurrences(line->sent(), "[?=List, Q=Quit] : "), 6u);
    EXPECT_EQ(Occurrences(line->sent(), "Num  Name"), 1u);
    EXPECT_EQ(line->sent().find("(A> Name"), std::string::npos);
    EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf(five));
    EXPECT_FALSE(line->DataReady());
  }
}

// The sysop (D, record 4) deletes B below their own record, after a crash
// left a FAXUSER.TMP behind; then C, which moved into number 2.
TEST_F(EditAccountTest, DeletingShiftsTheNumbersAndTheSysopsRecordFollows) {
  dir.Write("faxuser.tmp", FileOf({Account("Stale", 7), Account("Old", 8)}));
  dir.Write("FAXUSER.BAK", "an older backup");
  line->Queue(
      "2\r"
      "y"
      "\r");
  line->Queue(
      "2\r"
      "n");  // C, now number 2, is kept on "N"
  line->Queue("q\r");
  DeleteAccount(service);

  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], five[2], five[3], five[4]}));
  EXPECT_EQ(dir.Read("FAXUSER.BAK"), FileOf(five));
  EXPECT_FALSE(dir.Exists("faxuser.tmp"));
  EXPECT_FALSE(dir.Exists("FAXUSER.TMP"));
  EXPECT_EQ(Occurrences(line->sent(), "User Account Deleted..."), 1u);
  EXPECT_EQ(Occurrences(line->sent(), "Delete This Account? [Y/N] : "), 2u);
  EXPECT_EQ(service.EditRecord, five[2]);
  EXPECT_EQ(service.AccountRecNo, 3);

  // A write-back now lands on D's record, not on E's.
  service.AccountBuffer.Protocol = 2;
  WriteBackAccount(service);
  AccountRecord d = five[3];
  d.Protocol = 2;
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({five[0], five[2], d, five[4]}));

  line->Queue(
      "2\rY\r"
      "Q\r");
  DeleteAccount(service);
  EXPECT_EQ(dir.Read("FAXUSER.DAT"), FileOf({five[0], d, five[4]}));
  EXPECT_EQ(dir.Read("FAXUSER.BAK"), FileOf({five[0], five[2], d, five[4]}));
  EXPECT_EQ(service.AccountRecNo, 2);
  EXPECT_FALSE(line->DataReady());
}

TEST_F(EditAccountTest, DeletingAboveTheSysopsRecordLeavesItsNumber) {
  line->Queue(
      "5\ry\r"
      "q\r");
  DeleteAccount(service);

  EXPECT_EQ(dir.Read("FAXUSER.DAT"),
            FileOf({five[0], five[1], five[2], five[3]}));
  EXPECT_EQ(service.AccountRecNo, 4);
  EXPECT_EQ(service.AccountBuffer, five[3]);
}

}  // namespace
}  // namespace telvo
