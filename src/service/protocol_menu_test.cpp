/*
 * Tests for ProtocolMenu: how the menu is drawn and which entry is marked, which keys store a
 * protocol in both the account buffer and record 2 of the account file, and how the main menu
 * reaches it. Each test queues the keys on the fixture's line before calling the menu and expects
 * every key to be used up.
 */
#include "service/protocol_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lowlevel/colour_attribute.h"
#include "service/account_file.h"
#include "service/main_menu.h"
#include "testing/service_call_fixture.h"

namespace telvo {
namespace {

using namespace std::literals;

// A remote ANSI caller, "B", whose account is record 2 of three.
class ProtocolMenuTest : public testing::ServiceCallFixture {
 protected:
  // The three appended accounts put the caller "B" at record 2, so the other two records show
  // whether a write strayed.
  ProtocolMenuTest() : ServiceCallFixture("B") {
    AccountFile file;
    for (const char* name : {"A", "B", "C"}) file.Append(NewAccount(name));
    LookupAccount(service);
  }

  // Columns are 1-based, so col - 1 is the string index; Text(10, 28, 23) reads columns 28 to 50.
  std::string Text(int row, int col, std::size_t length) const {
    return call.Row(row).substr(col - 1, length);
  }
};

TEST_F(ProtocolMenuTest, ShowsTheSevenProtocolsAndMarksTheStoredOne) {
  // Stored value 0 leaves every row unmarked, and the queued "8" leaves without storing, so each
  // pass draws the same menu.
  for (std::int16_t stored = 0; stored <= 7; ++stored) {
    SCOPED_TRACE(stored);
    service.AccountBuffer.Protocol = stored;
    line->Queue("8");
    ProtocolMenu(service);

    EXPECT_NE(call.Row(1).find("Telvo Protocol Menu"), std::string::npos);
    EXPECT_EQ(call.console.CellAt(1, 23).ch, 0xC9);
    EXPECT_EQ(call.console.CellAt(13, 54).ch, 0xBC);
    const char* names[] = {
        "XModem CRC",  "XModem 1K", "XModem 1K-G",         "YModem",
        "YModem 1K-G", "Zmodem",    "Text (type or paste)"};
    for (int n = 1; n <= 7; ++n) {
      // Entry n sits on row n + 2, so entry 1 is on row 3 and entry 7 on row 9.
      const int row = n + 2;
      EXPECT_EQ(Text(row, 28, 4 + std::string(names[n - 1]).size()),
                std::to_string(n) + ".  " + names[n - 1]);
      EXPECT_EQ(call.console.CellAt(row, 28).attr, ColourAttribute(12, 1));
      EXPECT_EQ(call.console.CellAt(row, 31).attr, ColourAttribute(14, 1));
      // The arrow in columns 25 and 26 appears only on the stored entry's row.
      EXPECT_EQ(Text(row, 25, 2), n == stored ? "->" : "  ");
    }
    EXPECT_EQ(Text(10, 28, 23), "8.  Return to Main Menu");
    EXPECT_EQ(Text(12, 28, 21), "Make Your Selection :");
    EXPECT_FALSE(line->DataReady());
  }
}

TEST_F(ProtocolMenuTest, OneToSevenIsStoredAtOnceAnythingElseChangesNothing) {
  const struct {
    std::string_view key;
    std::int16_t stored;  // 0: the account is left as it was
  } cases[] = {{"1", 1}, {"6", 6}, {"4", 4},     {"7", 7},
               {"8", 0}, {"9", 0}, {"0", 0},     {"\r", 0},
               {"x", 0}, {"-", 0}, {"\0H"sv, 0}, {"\0P"sv, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    // Writing 3 back before each key gives the file a known state, and the snapshot lets a
    // non-storing key prove that nothing at all was written.
    service.AccountBuffer.Protocol = 3;
    WriteBackAccount(service);
    const std::string before = dir.Read("FAXUSER.DAT");
    line->Queue(c.key);
    ProtocolMenu(service);

    const std::int16_t expected = c.stored != 0 ? c.stored : 3;
    EXPECT_EQ(service.AccountBuffer.Protocol, expected);
    EXPECT_EQ(service.AccountRecNo, 2);
    AccountFile file;
    EXPECT_EQ(file.Read(2).Protocol, expected);
    EXPECT_EQ(file.Read(1), NewAccount("A"));
    EXPECT_EQ(file.Read(3), NewAccount("C"));
    if (c.stored == 0) {
      EXPECT_EQ(dir.Read("FAXUSER.DAT"), before);
    }
  }
}

// The choice sets the protocol alone: credits that another node (or the
// sysop) gave the record since it was read are kept, and the caller's copy
// picks them up.
TEST_F(ProtocolMenuTest, AChoiceKeepsWhatOthersWroteToTheRecordMeanwhile) {
  {
    AccountFile file;
    // Changing the record after the caller's copy was loaded simulates another writer.
    AccountRecord changed = file.Read(2);
    changed.PageCredits = 9;
    file.Write(2, changed);
  }
  line->Queue("5");
  ProtocolMenu(service);
  // A buffer equal to the file shows the caller's copy took up the new credits.
  EXPECT_EQ(AccountFile().Read(2), service.AccountBuffer);
  EXPECT_EQ(AccountFile().Read(2).PageCredits, 9);
  EXPECT_EQ(AccountFile().Read(2).Protocol, 5);
}

TEST_F(ProtocolMenuTest, MainMenuKeyFiveOpensItAndRedraws) {
  FillMenuItems(service);
  // "5" opens the protocol menu from the main menu, and "2" then stores protocol 2.
  line->Queue("52");
  EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
  EXPECT_NE(line->sent().find("Make Your Selection : "), std::string::npos);
  EXPECT_EQ(AccountFile().Read(2).Protocol, 2);
}

}  // namespace
}  // namespace telvo
