#include "service/main_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "errors/door_end.h"
#include "lowlevel/colour_attribute.h"
#include "service/main_program.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using namespace std::literals;

constexpr std::string_view kUp = "\0H"sv;
constexpr std::string_view kDown = "\0P"sv;
constexpr std::string_view kUploadPrompt =
    "Enter Name + Extension of ASCII File to Upload";

// A remote ANSI caller in colour, at the menu, with plenty of time left.
class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() {
    CallerInfo& caller = call.door.caller;
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.LocalDisplay = -1;
    caller.MinutesLeft = 60;
    caller.FirstName = "JOHN";
    caller.DropFileType = kChainTxt;  // nothing to write back
    call.door.display.DoorStartMinute = 10 * 60;
    call.door.BbsName = "The Board";
    call.door.KeyboardTimeout = 240;
    call.door.ArrowKeyMode = 1;
    line = &call.GoRemote();

    service.settings.FileTypeLabel = "TXT";
    service.SavedColorOn = -1;
    FillMenuItems(service);
  }

  // Runs the menu until the call ends and returns the exit status.
  int StatusOfMenu() {
    try {
      MainMenu(service);
    } catch (const DoorEnd& end) {
      // An ending by inactivity would mean the test ran out of keys.
      EXPECT_EQ(line->sent().find("Keyboard timeout"), std::string::npos);
      return end.status;
    }
  }

  std::string Text(int row, int col, std::size_t length) const {
    return call.Row(row).substr(col - 1, length);
  }
  Attribute AttrAt(int row, int col) const {
    return call.console.CellAt(row, col).attr;
  }

  testing::TestDoor call;
  RecordingLine* line = nullptr;
  FaxService service{call.door};
};

TEST_F(MainMenuTest, DrawShowsTheBoxWithEightItemsAndTheBarOnTheFirst) {
  service.HighlightItem = 5;
  DrawMenu(service);

  EXPECT_EQ(service.HighlightItem, 1);
  EXPECT_EQ(call.console.CellAt(2, 25).ch, 0xC9);
  EXPECT_EQ(call.console.CellAt(2, 55).ch, 0xBB);
  EXPECT_EQ(call.console.CellAt(12, 25).ch, 0xC8);
  EXPECT_EQ(call.console.CellAt(12, 55).ch, 0xBC);
  EXPECT_NE(call.Row(2).find("Telvo Menu"), std::string::npos);

  const std::vector<std::string> items = {"1. Upload TXT File to FAX",
                                          "2. Color On/Off",
                                          "3. Telvo Instructions",
                                          "4. Dial Number and Send FAX",
                                          "5. Set/Change Xfer Protocol",
                                          "6. Long Distance Credits",
                                          "Q. Return To BBS",
                                          "G. LogOff BBS"};
  for (int item = 1; item <= 8; ++item) {
    SCOPED_TRACE(item);
    const int row = item + 3;
    EXPECT_EQ(Text(row, 27, items[item - 1].size()), items[item - 1]);
    // The text after the key's own coloured span shows the item's colours.
    EXPECT_EQ(AttrAt(row, 31),
              item == 1 ? ColourAttribute(0, 7) : ColourAttribute(11, 3));
  }
}

TEST_F(MainMenuTest, CursorKeysMoveTheBarAroundTheEndsWithoutClearing) {
  DrawMenu(service);
  call.console.PutGlyphs(20, 1, "marker", 0x07);

  const struct {
    std::string_view key;
    std::int16_t item;
  } steps[] = {{kUp, 8}, {kDown, 1}, {kDown, 2},
               {kUp, 1}, {kDown, 2}, {kUp, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    line->Queue(step.key);
    EXPECT_EQ(PromptMenu(service), MenuNext::kPrompt);
    EXPECT_EQ(service.HighlightItem, step.item);
    for (int item = 1; item <= 8; ++item) {
      EXPECT_EQ(AttrAt(item + 3, 31), item == step.item
                                          ? ColourAttribute(0, 7)
                                          : ColourAttribute(11, 3))
          << "item " << item;
    }
  }
  EXPECT_EQ(Text(20, 1, 6), "marker");
  EXPECT_EQ(Text(14, 34, 12), "Your Choice?");

  // Without the NUL before it, a capital H is a letter: no menu choice.
  line->Queue("H");
  EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
  EXPECT_NE(line->sent().find("Invalid selection!"), std::string::npos);
}

TEST_F(MainMenuTest, TwoTogglesColour) {
  line->Queue("22");
  EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
  EXPECT_EQ(call.door.caller.ColorOn, 0);
  EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
  EXPECT_EQ(call.door.caller.ColorOn, -1);
}

// Colour is switched off first; only leaving by "Q" keeps it off for the
// goodbye, every other way out brings back the caller's own setting.
TEST_F(MainMenuTest, LeavingEndsTheCallAndRestoresColourExceptByQ) {
  const struct {
    std::string keys;
    int status;
    std::int16_t colour;
  } cases[] = {
      {"2Q", 0, 0},
      {"2q", 0, 0},
      {"2G", kExitLoggedOff, -1},
      {"2g", kExitLoggedOff, -1},
      {"2"s + std::string(kUp) + std::string(kUp) + "\r", 0, -1},  // entry 7
      {"2"s + std::string(kUp) + "\r", kExitLoggedOff, -1},        // entry 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    call.door.caller.ColorOn = -1;
    call.door.caller.LogOffRequested = 0;
    call.door.OpenLine();
    line->ClearSent();
    line->Queue(c.keys);

    EXPECT_EQ(StatusOfMenu(), c.status);
    EXPECT_EQ(call.door.caller.ColorOn, c.colour);
    EXPECT_NE(line->sent().find(c.status == 0 ? "Thank you for using"
                                              : "Minutes Used:"),
              std::string::npos);
  }
}

TEST_F(MainMenuTest, EveryRedrawPutsTheBarBackOnItemOne) {
  // The bar goes to "LogOff BBS", the colour toggle redraws, and Enter then
  // runs item 1 rather than logging off.
  line->Queue(std::string(kUp) + "2" + "\r" + "\r" + "Q");
  EXPECT_EQ(StatusOfMenu(), 0);
  EXPECT_NE(line->sent().find(kUploadPrompt), std::string::npos);
}

// Key 6 leaves the line up for 4 seconds; entry 6 on the bar waits for Enter.
TEST_F(MainMenuTest, SixShowsTheAccountsCreditsForAWhileOrUntilEnter) {
  const std::string entry6 =
      std::string(kUp) + std::string(kUp) + std::string(kUp) + "\r";
  const struct {
    std::string keys;
    std::int16_t credits;
    std::string shown;
    bool byBar;
  } cases[] = {
      {"6", 12, " 12 page(s) Long Distance Credits Remain", false},
      {"6", -3, "-3 page(s) Long Distance Credits Remain", false},
      {entry6 + "\r", 0, " 0 page(s) Long Distance Credits Remain", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    service.AccountBuffer.PageCredits = c.credits;
    DrawMenu(service);
    line->ClearSent();
    line->Queue(c.keys);
    const auto before = call.clock.waited();

    MenuNext next;
    do {
      next = PromptMenu(service);
    } while (next == MenuNext::kPrompt);

    // Two lines below the answer's own line end (the prompt is on row 14).
    EXPECT_EQ(Text(17, 18, c.shown.size()), c.shown);
    EXPECT_EQ(AttrAt(17, 20), ColourAttribute(15, 0));
    const bool paused = line->sent().find("Press <") != std::string::npos;
    EXPECT_EQ(paused, c.byBar);
    if (!c.byBar) {
      EXPECT_GE(call.clock.waited() - before, std::chrono::seconds(4));
    }
    EXPECT_FALSE(line->DataReady());
  }
}

TEST_F(MainMenuTest, StarIsIgnoredForACallerWhoIsNotTheSysop) {
  call.door.caller.IsSysop = 0;
  line->Queue("*");
  EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
  EXPECT_EQ(line->sent().find("Telvo Sysop Menu"), std::string::npos);
  EXPECT_EQ(line->sent().find("Invalid selection!"), std::string::npos);
}

TEST_F(MainMenuTest, StarOpensTheSysopMenuForTheSysop) {
  call.door.caller.IsSysop = 1;
  line->Queue("*Q");
  EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
  EXPECT_NE(line->sent().find("Telvo Sysop Menu"), std::string::npos);
}

TEST_F(MainMenuTest, AnythingElseIsAnInvalidSelectionWithABeep) {
  for (std::string_view key : {"X"sv, "7"sv, "\0K"sv, "\0M"sv}) {
    SCOPED_TRACE(std::string(key));
    line->ClearSent();
    call.console.Write("\x1b[2J");
    line->Queue(key);
    const auto before = call.clock.waited();

    EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
    // The message stays up a moment before the menu redraws over it.
    EXPECT_GE(call.clock.waited() - before, std::chrono::seconds(2));
    EXPECT_EQ(Text(19, 32, 18), "Invalid selection!");
    EXPECT_EQ(AttrAt(19, 32), ColourAttribute(12, 0));
    const std::string sent = line->sent();
    const std::size_t message = sent.find("Invalid selection!");
    ASSERT_NE(message, std::string::npos);
    EXPECT_NE(sent.find('\a', message), std::string::npos);
  }
}

TEST_F(MainMenuTest, ThreeShowsTheInstructionsAndPausesAtTheEnd) {
  testing::TempDir dir;
  dir.Enter();
  dir.Write("instruct.txt", "Upload a text file first.\r\n");
  line->Queue("3\r");

  EXPECT_EQ(PromptMenu(service), MenuNext::kDraw);
  EXPECT_NE(line->sent().find("Upload a text file first."), std::string::npos);
  EXPECT_FALSE(line->DataReady()) << "the pause took its Enter";
}

// The whole call from the board's start to a log-off at the first menu.
TEST(MainMenuCall, StartsUpShowsWelcomeAndNoticeThenRunsTheMenu) {
  testing::TempDir dir;
  dir.Enter();
  dir.Write("door.sys", testing::JoinCrLf(testing::SampleDoorSys()));
  dir.Write("telvo.cfg",
            testing::CrLfLines({"door.sys", "The Board", "Bob", "Sysop",
                                "textfile", "503", "206", "none"}));
  dir.Write("TELVOWLC.ASC", "Welcome to the fax line\r\n");
  const std::string door_sys_before = dir.Read("door.sys");

  testing::TestDoor call;
  call.door.arguments = "TELVO.CFG";
  // Typed once the line is open (the ANSI probe throws earlier bytes away):
  // Enter for the no-ANSI warning, the welcome and the notice, then "G".
  call.clock.At(std::chrono::milliseconds(1),
                [&] { call.last_line->Queue("\r\r\rG"); });

  int status = -1;
  try {
    RunTelvo(call.door);
  } catch (const DoorEnd& end) {
    status = end.status;
  }

  EXPECT_EQ(status, kExitLoggedOff);
  EXPECT_EQ(call.door.ArrowKeyMode, 1);
  EXPECT_EQ(call.door.KeyboardTimeout, 240);
  EXPECT_EQ(call.door.caller.DoorName, "Telvo");
  ASSERT_NE(call.last_line, nullptr);
  const std::string sent = call.last_line->sent();
  std::size_t at = 0;
  for (std::string_view expected :
       {"Telvo uses cursor positioning", "Welcome to the fax line",
        "Online Faxing Provided By:", "The Board", "IMPORTANT NOTICE",
        "just press the corresponding Number or Letter.",
        "1. Upload TEXTF File to FAX", "Your Choice? ", "Minutes Used:"}) {
    SCOPED_TRACE(expected);
    at = sent.find(expected, at);
    ASSERT_NE(at, std::string::npos);
  }
  EXPECT_NE(dir.Read("door.sys"), door_sys_before);
}

}  // namespace
}  // namespace telvo
