#include "framework/pauses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "screen/markup.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using std::chrono::milliseconds;

// The row with the text at column col, blanks elsewhere.
std::string RowWith(int col, const std::string& text) {
  std::string row(kScreenColumns, ' ');
  row.replace(col - 1, text.size(), text);
  return row;
}

const std::string kBlankRow(kScreenColumns, ' ');

using Prompt = void (*)(Door&);

// A remote ANSI caller with plenty of time left.
class PausesTest : public ::testing::Test {
 protected:
  PausesTest() {
    door.caller.BaudRate = "38400";
    door.caller.TimeLeft = 60;
    line = &call.GoRemoteAnsi();
  }

  // Runs the prompt with the caller pressing key a second into the wait, and
  // keeps local rows 22 and 23 as they were while it waited.
  void AnswerLater(Prompt prompt, const std::string& key) {
    clock.At(milliseconds(1000), [this, key] {
      row22 = RowText(console, 22);
      row23 = RowText(console, 23);
      line->Queue(key);
    });
    prompt(door);
  }

  testing::TestDoor call;
  Door& door = call.door;
  FakeClock& clock = call.clock;
  LocalConsole& console = call.console;
  RecordingLine* line = nullptr;
  std::string row22, row23;
};

TEST_F(PausesTest, AnsiPromptIsCentredOnRow23AndGoneAfterTheKey) {
  struct Case {
    Prompt prompt;
    std::string shown;
    int col;
    std::string key;
  };
  const Case cases[] = {
      {PauseForEnter, " Press <ENTER> to Continue ", 26, "x"},
      {MorePrompt, " Press <ENTER> to Continue or <E> to Exit ", 19, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    line->ClearSent();
    door.display.CurRow = 5;
    door.display.CurCol = 30;
    AnswerLater(c.prompt, c.key);

    EXPECT_EQ(row23, RowWith(c.col, c.shown));
    EXPECT_NE(line->sent().find("\x1b[23;" + std::to_string(c.col) + "f"),
              std::string::npos);
    EXPECT_EQ(RowText(console, 23), kBlankRow);
    EXPECT_EQ(door.display.InputText, c.key);
    EXPECT_EQ(door.SuppressNewline, 0);
    // The shared cursor is where the wipe left the caller's cursor.
    EXPECT_EQ(door.display.CurRow, 23);
    EXPECT_EQ(door.display.CurCol, 1);
  }
}

TEST_F(PausesTest, Row23ScrollsUpFirstAnyOtherRowWipesRow23) {
  struct Case {
    int start_row;
    std::string row22_while_waiting;
    std::string sent_first;
  };
  const Case cases[] = {
      {23, RowWith(1, "earlier text"), "\r\n"},
      {10, kBlankRow, "\x1b[23;1f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start row " + std::to_string(c.start_row));
    NewLines(door.display, 25);  // scrolls the last case away
    PrintMarkup(door.display, std::string_view("earlier text"),
                {.fg = 7, .row = 23, .col = 1});
    door.display.CurRow = static_cast<std::int16_t>(c.start_row);
    line->ClearSent();

    AnswerLater(PauseForEnter, "\r");

    EXPECT_EQ(row22, c.row22_while_waiting);
    EXPECT_EQ(row23, RowWith(26, " Press <ENTER> to Continue "));
    EXPECT_TRUE(line->sent().starts_with(c.sent_first)) << line->sent();
  }
}

TEST_F(PausesTest, PlainPromptIsIndentedOnItsOwnLine) {
  struct Case {
    Prompt prompt;
    int start_row;
    std::string expected;  // what the caller receives, with what comes before
    int wipes;             // erase-to-end-of-line sequences sent
    int col;               // where the text stands on the local screen
  };
  const std::string pause =
      std::string(27, ' ') + "Press <ENTER> to Continue\r\n";
  const std::string more =
      std::string(20, ' ') + "Press <ENTER> to Continue or <E> to Exit\r\n";
  const Case cases[] = {
      {PauseForEnter, 23, "\r\n" + pause, 0, 28},
      {MorePrompt, 23, "\r\n" + more, 0, 21},
      // Any other row: row 23 is wiped (the erase goes out even without ANSI)
      // and the text follows it on that row.
      {PauseForEnter, 10, "\x1b[0K" + pause, 1, 28},
      {MorePrompt, 10, "\x1b[0K" + more, 1, 21},
  };
  door.caller.HasAnsi = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    line->ClearSent();
    door.display.CurRow = static_cast<std::int16_t>(c.start_row);
    line->Queue("\r");
    c.prompt(door);

    const std::string sent = line->sent();
    EXPECT_NE(sent.find(c.expected), std::string::npos) << sent;
    int wipes = 0;
    for (std::size_t at = sent.find("[0K"); at != std::string::npos;
         at = sent.find("[0K", at + 1))
      ++wipes;
    EXPECT_EQ(wipes, c.wipes);
    EXPECT_EQ(sent.find("\x1b[23;"), std::string::npos);
    // The prompt's own line end scrolled it to row 22; the key moved nothing.
    const std::string text = c.expected.substr(c.expected.find("Press"));
    EXPECT_EQ(RowText(console, 22),
              RowWith(c.col, text.substr(0, text.size() - 2)));
    EXPECT_EQ(door.display.InputText, "");
    EXPECT_EQ(door.SuppressNewline, 0);
  }
}

}  // namespace
}  // namespace telvo
