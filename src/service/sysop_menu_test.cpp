/*
 * Drives the sysop menu, the account table and the detail view through a service-call fixture
 * logged in as the sysop. Caller keys are queued on the fixture's line. The checks look at console
 * cells (glyph and colour attribute) and at the text sent to the caller. Accounts are appended to
 * the account file by WriteAccounts before a listing. Account builds each record from NewAccount
 * and overrides four fields.
 */
#include "service/sysop_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "errors/door_end.h"
#include "lowlevel/colour_attribute.h"
#include "service/account_file.h"
#include "testing/occurrences.h"
#include "testing/service_call_fixture.h"

namespace telvo {
namespace {

using namespace std::literals;
using testing::Occurrences;

// The name goes through NewAccount; credits, sent count, protocol and long-distance flag are then
// set directly, so out-of-range protocols can be tested.
AccountRecord Account(const std::string& name, std::int16_t credits,
                      std::int16_t sent, std::int16_t protocol,
                      char long_distance) {
  AccountRecord record = NewAccount(name);
  record.PageCredits = credits;
  record.PagesSent = sent;
  record.Protocol = protocol;
  record.LongDistance = long_distance;
  return record;
}

// The sysop, on a remote ANSI line in colour, at the sysop menu.
class SysopMenuTest : public testing::ServiceCallFixture {
 protected:
  SysopMenuTest() : ServiceCallFixture("Sysop", /*is_sysop=*/1) {
    call.door.caller.FirstName = "SYSOP";
  }

  void WriteAccounts(const std::vector<AccountRecord>& records) {
    AccountFile file;
    for (const AccountRecord& record : records) file.Append(record);
  }

  // Row and column are 1-based, as on the screen, so the column becomes offset col - 1 of the row
  // string.
  std::string Text(int row, int col, std::size_t length) const {
    return call.Row(row).substr(col - 1, length);
  }
  Attribute AttrAt(int row, int col) const {
    return call.console.CellAt(row, col).attr;
  }
};

TEST_F(SysopMenuTest, ShowsTheBoxAndFourItemsThenQReturns) {
  line->Queue("q");
  SysopMenu(service);

  // The corner cells at the box's own coordinates, (1,21) and (10,54), hold the double frame's
  // corner glyphs.
  EXPECT_EQ(call.console.CellAt(1, 21).ch, 0xC9);
  EXPECT_EQ(call.console.CellAt(10, 54).ch, 0xBC);
  EXPECT_EQ(AttrAt(1, 21), ColourAttribute(3, 1));
  EXPECT_NE(call.Row(1).find("Telvo Sysop Menu"), std::string::npos);
  const struct {
    std::string text;
    std::int16_t key_fg;
  } items[] = {{"1. Edit a User Account", 12},
               {"2. Delete a User Account", 12},
               {"Q. Return To Telvo", 10},
               {"G. Logoff BBS", 11}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(items[i].text);
    EXPECT_EQ(Text(3 + i, 24, items[i].text.size()), items[i].text);
    EXPECT_EQ(AttrAt(3 + i, 24), ColourAttribute(items[i].key_fg, 1));
    // Column 28 lies inside the label, past the two-character key and the label's leading space,
    // so it carries the label colour.
    EXPECT_EQ(AttrAt(3 + i, 28), ColourAttribute(14, 1));
  }
  // 22 characters stop before the prompt's trailing space.
  EXPECT_EQ(Text(9, 24, 22), "Enter Your Selection :");
  EXPECT_EQ(AttrAt(9, 24), ColourAttribute(15, 1));
  // Nothing is left queued: the menu read exactly the one "q".
  EXPECT_FALSE(line->DataReady());
}

// Every answer but Q and G comes back to a freshly drawn menu: the two
// actions after they end, anything else at once.
TEST_F(SysopMenuTest, OneAndTwoRunTheirPromptsAndOtherKeysRedraw) {
  WriteAccounts({Account("A", 1, 0, 0, 'N')});
  // Trace: the menu is drawn and "x" matches nothing; it is redrawn and "1" opens the edit prompt,
  // which "q\r" quits. Redrawn again, "2" opens the delete prompt, also quit by "q\r". Redrawn
  // again, the NUL-led key matches nothing; drawn a fifth time, "Q" returns.
  line->Queue(
      "x1q\r2q\r\0H"sv
      "Q");
  SysopMenu(service);

  const std::string sent = line->sent();
  // Five draws: the first, plus one after each of x, 1, 2 and the NUL-led key.
  EXPECT_EQ(Occurrences(sent, "Enter Your Selection : "), 5u);
  EXPECT_EQ(Occurrences(sent, "Enter User Number to Edit [?=List, Q=Quit] : "),
            1u);
  EXPECT_EQ(
      Occurrences(sent, "Enter User Number to Delete [?=List, Q=Quit] : "), 1u);
  EXPECT_FALSE(line->DataReady());
}

TEST_F(SysopMenuTest, GLogsTheCallerOff) {
  // The first pass ends the door, so each pass reopens the line and clears what was sent before
  // queueing its key.
  for (std::string_view key : {"G", "g"}) {
    SCOPED_TRACE(key);
    call.door.OpenLine();
    line->ClearSent();
    line->Queue(key);
    int status = -1;
    try {
      SysopMenu(service);
    } catch (const DoorEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, kExitLoggedOff);
    // The log-off path sends a time summary containing "Minutes Used:".
    EXPECT_NE(line->sent().find("Minutes Used:"), std::string::npos);
  }
}

TEST_F(SysopMenuTest, ListShowsOneAlignedRowPerAccount) {
  std::vector<AccountRecord> records = {
      Account("Jane Doe", 12, 3, 0, 'N'),
      Account("JOHN SMITH", -5, 32767, 1, 'Y'),
      Account("a@b^c", 32767, 0, 2, 'N'),  // markup is part of a name
      Account("Thirty Characters Exactly 1234", -12345, -1, 3, 'Y'),
      Account("P4", 0, 0, 4, 'N'),
      Account("P5", 0, 0, 5, 'N'),
      Account("P6", 0, 0, 6, 'N'),
      Account("P7", 0, 0, 7, 'N'),
      Account("P8", 0, 0, 8, 'N'),    // no such protocol
      Account("P-1", 0, 0, -1, 'N'),  // nor this
  };
  WriteAccounts(records);
  // Text put on row 15 beforehand shows whether ListAccounts cleared the screen, since ten
  // accounts never reach that row.
  call.console.PutGlyphs(15, 1, "left over", 0x07);
  ListAccounts(service);

  const std::vector<std::string> expected = {
      "Num  Name                            Pages   Sent    Prot   L/D",
      "---  ------------------------------  -----  ------  ------  ---",
      "  1  Jane Doe                           12       3   None    N ",
      "  2  JOHN SMITH                         -5   32767   X CRC   Y ",
      "  3  a@b^c                           32767       0   X 1K    N ",
      "  4  Thirty Characters Exactly 1234  12345      -1  X 1K G   Y ",
      "  5  P4                                  0       0  Ymodem   N ",
      "  6  P5                                  0       0  Y 1K G   N ",
      "  7  P6                                  0       0  Zmodem   N ",
      "  8  P7                                  0       0   Text    N ",
      "  9  P8                                  0       0   ????    N ",
      " 10  P-1                                 0       0   ????    N ",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const int row = static_cast<int>(i) + 1;
    // Each expected row is 63 characters; the rest of the 80-column row stays blank.
    EXPECT_EQ(call.Row(row), expected[i] + std::string(80 - 63, ' '));
    EXPECT_EQ(AttrAt(row, 1),
              i < 2 ? ColourAttribute(2, 0) : ColourAttribute(15, 0));
  }
  EXPECT_EQ(call.Row(15), std::string(80, ' ')) << "the screen was cleared";
  // Two header rows and ten accounts end with the cursor at the start of row 13.
  EXPECT_EQ(call.door.display.CurRow, 13);
  EXPECT_EQ(call.door.display.CurCol, 1);
}

// A thousand accounts scroll by without a pause; the numbers column keeps
// its width by showing the last three digits.
TEST_F(SysopMenuTest, ListOfAThousandScrollsAndCutsTheNumber) {
  std::vector<AccountRecord> records;
  for (int i = 1; i <= 1000; ++i) {
    records.push_back(Account("U" + std::to_string(i), 0, 0, 0, 'N'));
  }
  WriteAccounts(records);
  ListAccounts(service);

  // After scrolling, accounts 999 and 1000 sit on rows 21 and 22, and the cursor is on row 23.
  EXPECT_EQ(Text(21, 1, 9), "999  U999");
  // 1000 in the three-wide column keeps its last three digits, "000".
  EXPECT_EQ(Text(22, 1, 10), "000  U1000");
  EXPECT_EQ(call.door.display.CurRow, 23);
  EXPECT_FALSE(line->DataReady());
}

TEST_F(SysopMenuTest, ShowAccountFieldsShowsFieldsAToD) {
  const struct {
    std::int16_t protocol;
    std::string_view name;
  } cases[] = {{0, "   None    "},
               {1, " Xmodem CRC"},
               {2, " Xmodem 1K "},
               {3, "Xmodem 1K-G"},
               {4, "Ymodem"},
               {5, "Ymodem 1K-G"},
               {6, "Zmodem"},
               {7, "Text"},
               {8, ""},
               {-3, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    // Tildes in the name must appear as typed.
    service.EditRecord = Account("Jane ~Doe~", -7, 120, c.protocol, 'Y');
    ShowAccountFields(service);

    EXPECT_EQ(Text(1, 1, 45), "(A> Name.......Jane ~Doe~                    ");
    // Numbers here are not padded; the blanks after "-7" are the cleared screen.
    EXPECT_EQ(Text(2, 1, 20), "(B> Pages......-7   ");
    EXPECT_EQ(Text(3, 1, 20), "(C> Sent.......120  ");
    // The 15-character label and the name are followed by 65 - name length blanks, to the end of
    // the 80-column row. Protocols 8 and -3 leave only the label.
    EXPECT_EQ(call.Row(4), "    Protocol..." + std::string(c.name) +
                               std::string(65 - c.name.size(), ' '));
    EXPECT_EQ(Text(5, 1, 17), "(D> Long Dst...Y ");
    EXPECT_EQ(AttrAt(5, 1), ColourAttribute(15, 0));
    // Five field rows leave the cursor on row 6.
    EXPECT_EQ(call.door.display.CurRow, 6);
  }
}

}  // namespace
}  // namespace telvo
