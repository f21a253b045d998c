/*
 * Checks ShowTextFile against a fake clock, a recording caller line and a local console model. The
 * fixture writes real files into a fresh temporary directory. It schedules caller keys at set
 * moments of fake time, and snapshots the local work area just before each key arrives, so every
 * page can be checked as it stood at its prompt. The tests split what the caller received at each
 * "to Exit" prompt to check paging, the single-piece ANSI path, the clear and pause options, name
 * trimming and case matching, and the not-found and overlong-line failures.
 */
#include "framework/show_text_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "screen/markup.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using std::chrono::milliseconds;

// Builds a whole blank row with text placed at 1-based column col; RowWith(19, s) puts s from
// index 18 onward.
std::string RowWith(int col, const std::string& text) {
  std::string row(kScreenColumns, ' ');
  row.replace(col - 1, text.size(), text);
  return row;
}

// A line that was sent as plain text reaches the caller followed by a NUL and then CR LF, so kNul
// marks the end of each such line.
const std::string kBlankRow(kScreenColumns, ' ');
const std::string kNul(1, '\0');

std::string Numbered(int n) {
  std::string number = std::to_string(n);
  return "Line " +
         std::string(2 - std::min<std::size_t>(2, number.size()), '0') + number;
}

// The search restarts one byte after each hit, so overlapping occurrences are counted too.
std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + 1))
    ++count;
  return count;
}

// The numbers of the "Line nn" lines the caller received, in order.
std::vector<int> LinesIn(const std::string& sent) {
  std::vector<int> numbers;
  for (std::size_t at = sent.find("Line "); at != std::string::npos;
       at = sent.find("Line ", at + 1)) {
    // A number is taken only when NUL CR LF follows its seven bytes, so lines sent in one ANSI
    // piece are not counted.
    if (sent.compare(at + 7, 3, kNul + "\r\n") == 0)
      numbers.push_back(std::stoi(sent.substr(at + 5, 2)));
  }
  return numbers;
}

// Inclusive on both ends; it gives an empty list when first > last.
std::vector<int> Range(int first, int last) {
  std::vector<int> numbers;
  for (int n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

// A remote ANSI caller with plenty of time left, and a directory of files.
class ShowTextFileTest : public ::testing::Test {
 protected:
  ShowTextFileTest() {
    // mkdtemp replaces the XXXXXX in place, so the pattern needs a writable buffer.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "telvo-show-XXXXXX").string();
    dir = mkdtemp(pattern.data());

    door.caller.BaudRate = "38400";
    door.caller.TimeLeft = 60;
    line = &call.GoRemoteAnsi();
  }
  // Deletes the directory together with every file the test wrote into it.
  ~ShowTextFileTest() override { std::filesystem::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" and any bare "\n" exactly as the test gave them.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  }
  std::string WriteNumbered(const std::string& name, int lines) {
    std::string bytes;
    for (int n = 1; n <= lines; ++n) bytes += Numbered(n) + "\r\n";
    return Write(name, bytes);
  }

  // Takes the name by value because ShowTextFile writes the trimmed name back into it.
  void Show(std::string name, const ShowTextOptions& options) {
    ShowTextFile(door, name, options);
  }

  // The caller presses key `after` into the run; the local work area as it
  // was at that moment is kept.
  void KeyAt(milliseconds after, const std::string& key) {
    // The snapshot is taken before the key is queued, so it shows the screen still waiting at the
    // prompt.
    clock.At(after, [this, key] {
      std::vector<std::string> rows;
      for (int row = 1; row <= kWorkAreaRows; ++row)
        rows.push_back(RowText(console, row));
      screens.push_back(rows);
      line->Queue(key);
    });
  }

  std::string dir;
  testing::TestDoor call;
  Door& door = call.door;
  FakeClock& clock = call.clock;
  LocalConsole& console = call.console;
  RecordingLine* line = nullptr;
  std::vector<std::vector<std::string>> screens;
};

// With 50 lines the pages hold 1-21, 22-42 and 43-50; only two prompts appear, because no prompt
// follows the last page.
TEST_F(ShowTextFileTest, PlainFileGoesInPagesOf21Lines) {
  const std::string file = WriteNumbered("long.txt", 50);
  KeyAt(milliseconds(1000), "\r");
  KeyAt(milliseconds(2000), "x");  // any key but E goes on
  Show(file, {.clear_first = true});

  ASSERT_EQ(screens.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    for (int row = 1; row <= 21; ++row)
      EXPECT_EQ(screens[page][row - 1], RowWith(1, Numbered(page * 21 + row)));
    // On each page, row 22 stays blank and the prompt sits on row 23 from column 19.
    EXPECT_EQ(screens[page][21], kBlankRow);
    EXPECT_EQ(screens[page][22],
              RowWith(19, " Press <ENTER> to Continue or <E> to Exit "));
  }
  // After the second prompt the screen is cleared, so the last page fills rows 1-8 and row 9 is
  // empty.
  for (int row = 1; row <= 8; ++row)
    EXPECT_EQ(RowText(console, row), RowWith(1, Numbered(42 + row)));
  EXPECT_EQ(RowText(console, 9), kBlankRow);
  EXPECT_EQ(console.CellAt(1, 1).attr, 0x0F);

  // The caller: each page after a cleared screen, the prompt between pages,
  // nothing after the last line.
  const std::string sent = line->sent();
  std::vector<std::string> pages;
  std::size_t from = 0;
  // Each piece ends where a "to Exit" starts; the next search starts one byte later, so the
  // prompt's tail belongs to the following piece.
  for (std::size_t at = sent.find("to Exit"); at != std::string::npos;
       at = sent.find("to Exit", from)) {
    pages.push_back(sent.substr(from, at - from));
    from = at + 1;
  }
  pages.push_back(sent.substr(from));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(LinesIn(pages[0]), Range(1, 21));
  EXPECT_EQ(LinesIn(pages[1]), Range(22, 42));
  EXPECT_EQ(LinesIn(pages[2]), Range(43, 50));
  // The screen is cleared before the first line of each following page reaches the caller.
  EXPECT_LT(pages[1].find("\x1b[2J"), pages[1].find("Line 22"));
  EXPECT_LT(pages[2].find("\x1b[2J"), pages[2].find("Line 43"));
  EXPECT_TRUE(sent.ends_with("Line 50" + kNul + "\r\n"));
  // Eight lines on the last page leave the cursor on row 9.
  EXPECT_EQ(door.display.CurRow, 9);
}

// A send per line would cost the caller's side a wake-up for every line.
TEST_F(ShowTextFileTest, APageReachesTheCallerInOneSend) {
  // Twenty lines fit on one page, so no prompt is ever sent.
  const std::string file = WriteNumbered("short.txt", 20);
  Show(file, {});
  EXPECT_EQ(LinesIn(line->sent()), Range(1, 20));
  EXPECT_EQ(line->sends(), 2);  // the cursor to the corner, then the page
}

TEST_F(ShowTextFileTest, EAtThePageStopsTheFile) {
  const std::string file = WriteNumbered("long.txt", 50);
  // The key is checked in both upper and lower case.
  for (const std::string key : {"E", "e"}) {
    SCOPED_TRACE(key);
    line->ClearSent();
    line->Queue(key + "\r");  // the page prompt's key, then the final pause's
    Show(file, {.clear_first = true, .pause_at_end = true});

    const std::string sent = line->sent();
    EXPECT_EQ(LinesIn(sent), Range(1, 21));
    EXPECT_EQ(Count(sent, "to Exit"), 1u);
    EXPECT_EQ(Count(sent, "to Continue"), 2u);  // the page prompt and the pause
    // Both queued keys were used up: one at the page prompt and one at the pause.
    EXPECT_FALSE(line->DataReady());
  }
}

TEST_F(ShowTextFileTest, SaveCursorNearTheTopMakesAnAnsiScreen) {
  struct Case {
    int marked_line;
    bool ansi;
  };
  const Case cases[] = {{1, true}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("[s on line " + std::to_string(c.marked_line));
    std::vector<std::string> lines;
    std::string joined, bytes;
    for (int n = 1; n <= 30; ++n) {
      std::string text = "\x1b[" + std::to_string((n - 1) % 20 + 1) +
                         ";5H\xdb\xb0" + Numbered(n).substr(5);
      if (n == c.marked_line) text = "\x1b[s" + text;
      joined += text;
      bytes += text + "\r\n";
    }
    const std::string file = Write("screen.ans", bytes);
    line->ClearSent();
    line->Queue("\r");
    Show(file, {});

    const std::string sent = line->sent();
    if (c.ansi) {
      // One piece, the line ends gone, a NUL after it, and no page prompt.
      EXPECT_TRUE(sent.ends_with(joined + kNul));
      EXPECT_EQ(Count(sent, "to Exit"), 0u);
      // The queued Enter is still unread, because the ANSI path shows no prompt and no pause was
      // asked for.
      EXPECT_TRUE(line->DataReady());
      EXPECT_EQ(door.display.CurRow, 30);
      EXPECT_EQ(RowText(console, 15).substr(4, 4),
                "\xdb\xb0"
                "15");
    } else {
      EXPECT_EQ(Count(sent, "to Exit"), 1u);
      EXPECT_EQ(Count(sent, kNul + "\r\n"), 30u);
    }
  }
}

TEST_F(ShowTextFileTest, EmptyFileShowsNothingAndPausesWhenAsked) {
  const std::string file = Write("empty.txt", "");
  for (bool pause : {true, false}) {
    SCOPED_TRACE("pause_at_end " + std::to_string(pause));
    line->ClearSent();
    // Drops any key left over from the previous round, so each round starts with only the one key
    // queued below.
    line->Flush();
    line->Queue("\r");
    Show(file, {.clear_first = true, .pause_at_end = pause});

    const std::string sent = line->sent();
    EXPECT_EQ(sent.find(kNul), std::string::npos);
    EXPECT_EQ(Count(sent, "to Continue"), pause ? 1u : 0u);
    // The queued Enter is used only by the pause, so it is still waiting when no pause was asked
    // for.
    EXPECT_EQ(line->DataReady(), !pause);
  }
}

TEST_F(ShowTextFileTest, CallerGetsTheFileWithTheLocalDisplayOff) {
  door.caller.LocalDisplay = 0;
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // The first case shows that ^ and @ pass through unchanged and that a bare "\n" still reaches
  // the caller as NUL CR LF; the second case starts with save-cursor, so it goes out as one ANSI
  // piece.
  const Case cases[] = {
      {"Cost: ^5^ @pages@\r\nsecond\n",
       "Cost: ^5^ @pages@" + kNul + "\r\nsecond" + kNul + "\r\n"},
      {"\x1b[s\x1b[2;3Hart\r\nmore\r\n", "\x1b[s\x1b[2;3Hartmore" + kNul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    line->ClearSent();
    Show(Write("file.txt", c.bytes), {.clear_first = true});
    EXPECT_TRUE(line->sent().ends_with(c.expected)) << line->sent();
    // With the local display off, every row of the local screen stays blank.
    for (int row = 1; row <= kScreenRows; ++row)
      EXPECT_EQ(RowText(console, row), kBlankRow) << "row " << row;
  }
}

TEST_F(ShowTextFileTest, UnreadableFileSaysFileNotFoundWithoutPause) {
  std::filesystem::create_directory(dir + "/screens");
  // The three names are an empty name, a missing file and a directory; none of them can be read as
  // a file.
  const std::string names[] = {"", dir + "/nothere.txt", dir + "/screens"};
  for (const std::string& name : names) {
    SCOPED_TRACE("name: " + name);
    line->ClearSent();
    line->Flush();
    line->Queue("\r");
    const milliseconds waited_before = clock.waited();
    std::string given = "  " + name + "  ";
    ShowTextFile(door, given, {.clear_first = true, .pause_at_end = true});

    // The two blanks on each side are removed from the name the caller passed in.
    EXPECT_EQ(given, name);
    const std::string sent = line->sent();
    EXPECT_NE(sent.find("File not found!"), std::string::npos);
    // The message is centred from column 32 on the row just above the cursor.
    EXPECT_EQ(RowText(console, door.display.CurRow - 1),
              RowWith(32, "File not found!"));
    EXPECT_NE(sent.find('\a'), std::string::npos);
    EXPECT_EQ(Count(sent, "to Continue"), 0u);
    EXPECT_TRUE(line->DataReady());
    // On the fake clock the wait is exactly two seconds, and it replaces the pause that was asked
    // for.
    EXPECT_EQ(clock.waited() - waited_before, milliseconds(2000));
  }
}

TEST_F(ShowTextFileTest, NameIsTrimmedAndMatchedWithoutRegardToCase) {
  // The file is written in lower case and then asked for in upper case.
  Write("show.txt", "hello\r\n");
  std::string name = "  " + dir + "/SHOW.TXT ";
  ShowTextFile(door, name, {.clear_first = true});
  // Trimming removes the blanks but keeps the case the caller gave.
  EXPECT_EQ(name, dir + "/SHOW.TXT");
  EXPECT_TRUE(line->sent().ends_with("hello" + kNul + "\r\n"));
  EXPECT_EQ(RowText(console, 1), RowWith(1, "hello"));
}

TEST_F(ShowTextFileTest, ClearsTheScreenFirstOnlyWhenAsked) {
  const std::string file = Write("two.txt", "first\r\nsecond\r\n");
  for (bool clear_first : {true, false}) {
    SCOPED_TRACE("clear_first " + std::to_string(clear_first));
    // Text is drawn on row 10 before each round, to see whether the show wipes it.
    PrintMarkup(door.display, std::string_view("left alone"),
                {.fg = 7, .row = 10, .col = 1});
    line->ClearSent();
    Show(file, {.clear_first = clear_first});

    const std::string sent = line->sent();
    EXPECT_EQ(sent.find("\x1b[2J") != std::string::npos, clear_first);
    EXPECT_EQ(RowText(console, 10),
              clear_first ? kBlankRow : RowWith(1, "left alone"));
    EXPECT_EQ(RowText(console, 1), RowWith(1, "first"));
    EXPECT_EQ(RowText(console, 2), RowWith(1, "second"));
  }
}

TEST_F(ShowTextFileTest, ReadFailureGoesToTheFrameworkTrap) {
  // A single line of 70000 bytes is more than the reader takes; the error is raised, not shown on
  // screen.
  const std::string file = Write("huge.txt", std::string(70000, 'x') + "\r\n");
  try {
    Show(file, {.clear_first = true});
    FAIL() << "the overlong line was accepted";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrOutOfStringSpace);
    EXPECT_EQ(error.trap(), ErrorTrap::kFramework);
  }
}

}  // namespace
}  // namespace telvo
