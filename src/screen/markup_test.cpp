/*
 * Tests PrintMarkup and NewLines against a Display built on a recording caller line, a fake clock
 * and a console that logs its calls in order. Each case resets both recordings and the cursor,
 * sets the caller's flags (HasAnsi, ColorOn, LocalDisplay, LocalMode), prints, then compares the
 * exact bytes sent to the caller, the console's call sequence and the final CurRow and CurCol.
 * Expected output is assembled from the Sgr and At helpers, so the cases read as colour codes
 * rather than raw escapes.
 */
#include "screen/markup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_clock.h"
#include "platform/recording_line.h"
#include "testing/recording_caller_line.h"

namespace telvo {
namespace {

using ::testing::ElementsAre;

// Keeps the order of what the printer does to the local screen.
class RecordingConsole final : public Console {
 public:
  // Keeps the written bytes, so a test can check that the local screen gets the same bytes as the
  // line.
  void Write(std::string_view bytes) override {
    calls.push_back("Write " + std::string(bytes));
  }
  void PutGlyphs(int, int, std::string_view, Attribute) override {
    calls.push_back("PutGlyphs");
  }
  void MoveCursor(int row, int col) override {
    calls.push_back("MoveCursor " + std::to_string(row) + "," +
                    std::to_string(col));
  }
  void SetAttribute(Attribute attr) override {
    // Logs the attribute number; every print in these tests expects this call last, after the
    // text.
    calls.push_back("SetAttribute " + std::to_string(attr));
  }
  void ShowCursor(bool) override {}
  void Bell() override { calls.push_back("Bell"); }
  // Fixed answers; the tests follow position through display.CurRow and CurCol instead.
  int CursorRow() const override { return 1; }
  int CursorColumn() const override { return 1; }
  Cell CellAt(int, int) const override { return {}; }
  void SetVisible(bool) override {}
  std::string ReadKey() override { return ""; }
  int KeyFd() const override { return -1; }
  int KeyDeadlineMillis() const override { return -1; }
  int TerminalFd() const override { return -1; }
  void Suspend() override {}
  void Resume() override {}

  std::vector<std::string> calls;
};

// Example: Sgr("1;36;46") gives "\x1b[1;36;46m".
std::string Sgr(std::string_view body) {
  return "\x1b[" + std::string(body) + "m";
}
// Cursor-position sequence: At(5, 27) gives "\x1b[5;27f", the prefix every ANSI print is expected
// to start with.
std::string At(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}
const std::string kR = "\x1b[0m";
const std::string kGrey = Sgr("0;37;40");  // the sequence for 7 on 0

// A remote ANSI caller with colour on, shown on the local screen too.
class MarkupTest : public ::testing::Test {
 protected:
  // The flags take -1 for on and 0 for off, the way the tests below flip them.
  MarkupTest() {
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.LocalDisplay = -1;
  }

  // Lets a loop start each case from the same state, so the At(1, 1) prefix and the 1 + width
  // column checks hold.
  void Reset() {
    line.ClearSent();
    console.calls.clear();
    display.CurRow = 1;
    display.CurCol = 1;
  }

  CallerInfo caller;
  RecordingConsole console;
  FakeClock clock;
  Display display{caller, console, clock};
  // Installed into display.line, so every byte meant for the caller lands in line.sent().
  RecordingLine& line = testing::InstallRecordingLine(display.line);
};

class NewLinesTest : public MarkupTest {};

// Trace: base fg 11 on bg 3 is "1;36;46"; "^" is colour 12 and its "*" form is 12 - 8 = 4, sent as
// "0;31;46". The plain text "2. Color On/Off" is 15 wide, so CurCol goes from 27 to 42.
TEST_F(MarkupTest, WorkedExampleByteForByte) {
  PrintMarkup(display, "*^2.^ Color On/Off",
              {.fg = 11, .bg = 3, .row = 5, .col = 27});

  const std::string expected = At(5, 27) + Sgr("1;36;46") + kR +
                               Sgr("0;31;46") + "2." + kR + Sgr("1;36;46") +
                               " Color On/Off" + kR;
  EXPECT_EQ(line.sent(), expected);
  // The whole print reaches the caller in a single send.
  EXPECT_EQ(line.sends(), 1);
  EXPECT_THAT(console.calls, ElementsAre("MoveCursor 5,27", "Write " + expected,
                                         "SetAttribute 15"));
  EXPECT_EQ(display.CurRow, 5);
  EXPECT_EQ(display.CurCol, 42);
}

// Each case is checked twice: what an ANSI caller with colour gets between the
// cursor sequence and the final reset, and what a plain caller gets.
TEST_F(MarkupTest, SpansBlinkAndLeftoverMarkup) {
  struct Case {
    std::string text;
    std::int16_t fg, bg;
    bool blink;
    std::string body, plain;
  };
  const std::string kRed = Sgr("1;31;40");
  const std::string kRedBlink = Sgr("5;31;40");
  // Reading "{G.{": the base colour's sequence, a reset, the bright-yellow span, a reset, then the
  // base sequence again so later text is back in base colours; the final kR is added by the
  // printer. A span never inherits the whole-text blink.
  const Case cases[] = {
      {"{G.{", 7, 0, 0, kGrey + kR + Sgr("1;33;40") + "G." + kR + kGrey, "G."},
      {"*^1.^", 7, 0, 0, kGrey + kR + Sgr("0;31;40") + "1." + kR + kGrey, "1."},
      {"%`Q.`", 7, 0, 0,
       kGrey + kR + Sgr("1;32;40") + Sgr("5;32;40") + "Q." + kR + kGrey, "Q."},
      {"*%~x~", 7, 0, 0, kGrey + kR + Sgr("5;34;40") + "x" + kR + kGrey, "x"},
      {"%*|x|", 7, 0, 0, kGrey + kR + Sgr("5;35;40") + "x" + kR + kGrey, "x"},
      {" Press <%}ENTER}> to Continue ", 7, 0, 0,
       kGrey + " Press <" + kR + Sgr("1;37;40") + Sgr("5;37;40") + "ENTER" +
           kR + kGrey + "> to Continue ",
       " Press <ENTER> to Continue "},
      {"}[}^1^}]}", 7, 0, 0,
       kGrey + kR + Sgr("1;37;40") + "[" + kR + kGrey + kR + kRed + "1" + kR +
           kGrey + kR + Sgr("1;37;40") + "]" + kR + kGrey,
       "[1]"},
      {"@a@", 2, 4, 0,
       Sgr("0;32;41") + kR + Sgr("1;36;41") + "a" + kR + Sgr("0;32;41"), "a"},
      // Crossed spans: the pair that opens first wins, the other nests inside.
      {"^a@b^c@", 7, 0, 0,
       kGrey + kR + kRed + "a" + kR + Sgr("1;36;40") + "b" + kR + kGrey + "c" +
           kR + kGrey,
       "abc"},
      // Whole-text blink: a bright colour keeps its brightness in a first copy.
      {"Hi", 15, 0, 1, Sgr("1;37;40") + Sgr("5;37;40") + "Hi", "Hi"},
      {"Hi", 7, 0, 1, Sgr("5;37;40") + "Hi", "Hi"},
      {"a{b{c", 12, 0, 1,
       kRed + kRedBlink + "a" + kR + Sgr("1;33;40") + "b" + kR + kRed +
           kRedBlink + "c",
       "abc"},
      {"*{b{", 3, 0, 1,
       Sgr("5;36;40") + kR + Sgr("0;33;40") + "b" + kR + Sgr("5;36;40"), "b"},
      // Code characters without a partner stay; an empty span is just colours.
      {"a ^ b", 7, 0, 0, kGrey + "a ^ b", "a ^ b"},
      {"^", 7, 0, 0, kGrey + "^", "^"},
      {"ab*", 7, 0, 0, kGrey + "ab*", "ab*"},
      {"@a^b@", 7, 0, 0, kGrey + kR + Sgr("1;36;40") + "a^b" + kR + kGrey,
       "a^b"},
      {"^^", 7, 0, 0, kGrey + kR + kRed + kR + kGrey, ""},
      {"^a^b^", 7, 0, 0, kGrey + kR + kRed + "a" + kR + kGrey + "b^", "ab^"},
      // A prefixed opening leaves the plain text even when it has no partner.
      {"x*^", 7, 0, 0, kGrey + "x*^", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MarkupOptions options{.fg = c.fg, .bg = c.bg, .blink = c.blink};
    Reset();
    caller.HasAnsi = -1;
    PrintMarkup(display, c.text, options);
    // ANSI form: the body sits between the position sequence and a trailing reset, and the column
    // moves by the plain width, e.g. "{G.{" moves CurCol from 1 to 3.
    EXPECT_EQ(line.sent(), At(1, 1) + c.body + kR);
    EXPECT_EQ(display.CurCol, 1 + static_cast<int>(c.plain.size()));

    Reset();
    // The same case for a caller without ANSI: only the plain text, with no position or colour
    // bytes.
    caller.HasAnsi = 0;
    PrintMarkup(display, c.text, options);
    EXPECT_EQ(line.sent(), c.plain);
  }
}

TEST_F(MarkupTest, EachCodeCharacterHasItsColourAndDarkForm) {
  // Each code character with the ANSI foreground digit its span is expected to use.
  const std::pair<char, std::string_view> codes[] = {
      {'@', "36"}, {'^', "31"}, {'|', "35"}, {'{', "33"},
      {'}', "37"}, {'~', "34"}, {'`', "32"}};
  for (const auto& [code, ansi] : codes) {
    const std::string span = std::string(1, code) + "x" + code;
    SCOPED_TRACE(span);
    Reset();
    PrintMarkup(display, span, {.fg = 7});
    EXPECT_EQ(line.sent(), At(1, 1) + kGrey + kR +
                               Sgr("1;" + std::string(ansi) + ";40") + "x" +
                               kR + kGrey + kR);
    Reset();
    // The "*" prefix keeps the hue and only turns the intensity digit from 1 to 0.
    PrintMarkup(display, "*" + span, {.fg = 7});
    EXPECT_EQ(line.sent(), At(1, 1) + kGrey + kR +
                               Sgr("0;" + std::string(ansi) + ";40") + "x" +
                               kR + kGrey + kR);
  }
}

TEST_F(MarkupTest, LiteralTextShowsItsMarkupAsItIs) {
  PrintMarkup(display, "*^2.^ x", {.fg = 7, .literal = true});
  EXPECT_EQ(line.sent(), At(1, 1) + kGrey + "*^2.^ x" + kR);
  // The prefixed opening still leaves the plain width: "2.^ x".
  EXPECT_EQ(display.CurCol, 6);

  Reset();
  // Without literal the same text is coloured, for contrast with the unchanged text above.
  PrintMarkup(display, "*^2.^ x", {.fg = 7});
  EXPECT_EQ(line.sent(), At(1, 1) + kGrey + kR + Sgr("0;31;40") + "2." + kR +
                             kGrey + " x" + kR);
}

// Every short text over the markup alphabet: nothing reads out of range (run
// under a sanitizer to see it), the output keeps its frame, and the cursor
// moves by the plain width that a plain caller is sent.
TEST_F(MarkupTest, SurvivesEveryShortTextOfMarkupCharacters) {
  // Two prefixes, two code characters and a plain letter; all strings up to six long, 19531 texts
  // in all.
  const std::string alphabet = "*%^@x";
  std::vector<std::string> texts = {""};
  // begin and end bound the previous length's strings, so each pass extends only those by one
  // character.
  for (std::size_t begin = 0, length = 0; length < 6; ++length) {
    const std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    begin = end;
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Reset();
    caller.HasAnsi = 0;
    PrintMarkup(display, text, {.fg = 14, .blink = true});
    const std::string plain = line.sent();
    // Removing markup can only shorten a text.
    ASSERT_LE(plain.size(), text.size());

    Reset();
    caller.HasAnsi = -1;
    PrintMarkup(display, text, {.fg = 14, .blink = true});
    const std::string sent = line.sent();
    // fg 14 is bright, so with blink the first sequence keeps "1;33;40" before the blinking copy.
    ASSERT_TRUE(sent.starts_with(At(1, 1) + Sgr("1;33;40"))) << sent;
    ASSERT_TRUE(sent.ends_with(kR)) << sent;
    ASSERT_EQ(display.CurCol, 1 + static_cast<int>(plain.size()));
  }
}

TEST_F(MarkupTest, CentresOnTheEightyColumnLine) {
  struct Case {
    int length, col, expected_col;
  };
  // The expected column is (80 - length) / 2 and never below 1, so 60 characters start at 10 and
  // 79 or 80 start at 1; centring overrides col (2 characters with col 70 start at 39), but an
  // 81-character text keeps the given column 5.
  const Case cases[] = {{0, 0, 40}, {60, 0, 10}, {77, 0, 1}, {78, 0, 1},
                        {79, 0, 1}, {80, 0, 1},  {81, 5, 5}, {2, 70, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Reset();
    std::string text(c.length, 'x');
    PrintMarkup(display, text,
                {.fg = 7,
                 .row = 3,
                 .col = static_cast<std::int16_t>(c.col),
                 .centre = true});
    EXPECT_TRUE(line.sent().starts_with(At(3, c.expected_col))) << line.sent();
    // The column stops at 80: 80 characters from column 1 would end at 81.
    EXPECT_EQ(display.CurCol, std::min(80, c.expected_col + c.length));
  }
}

TEST_F(MarkupTest, NonAnsiCallerGetsOnlyThePlainText) {
  // Centring uses the plain width: 15 characters give (80 - 15) / 2 = 32, and CurCol ends at 32 +
  // 15 = 47.
  caller.HasAnsi = 0;
  PrintMarkup(display, "*^2.^ Color On/Off",
              {.fg = 11, .bg = 3, .row = 5, .centre = true});
  EXPECT_EQ(line.sent(), "2. Color On/Off");
  // Centring still moves the cursor, and the local screen is positioned.
  EXPECT_THAT(console.calls,
              ElementsAre("MoveCursor 5,32", "Write 2. Color On/Off",
                          "SetAttribute 15"));
  EXPECT_EQ(display.CurCol, 47);
}

TEST_F(MarkupTest, ColourOffSendsPositionPlainTextAndReset) {
  // With colour off the caller still gets the position and the final reset, but no colour
  // sequences; "Quit" is 4 wide, so CurCol goes from 4 to 8.
  caller.ColorOn = 0;
  PrintMarkup(display, "%{Q{uit",
              {.fg = 12, .blink = true, .row = 2, .col = 4});
  EXPECT_EQ(line.sent(), At(2, 4) + "Quit" + kR);
  EXPECT_EQ(display.CurCol, 8);
}

TEST_F(MarkupTest, BellOnlyWhenTheCallIsRemote) {
  // The bell follows the trailing reset, and the console's copy carries it too.
  PrintMarkup(display, "Hi", {.fg = 7, .beep = true});
  const std::string remote = At(1, 1) + kGrey + "Hi" + kR + "\a";
  EXPECT_EQ(line.sent(), remote);
  EXPECT_THAT(console.calls, ElementsAre("MoveCursor 1,1", "Write " + remote,
                                         "SetAttribute 15"));

  Reset();
  // In local mode nothing reaches the line, and the console copy has no bell.
  caller.LocalMode = 1;
  PrintMarkup(display, "Hi", {.fg = 7, .beep = true});
  EXPECT_EQ(line.sends(), 1);  // only the remote call above
  EXPECT_THAT(
      console.calls,
      ElementsAre("MoveCursor 1,1", "Write " + At(1, 1) + kGrey + "Hi" + kR,
                  "SetAttribute 15"));
}

TEST_F(MarkupTest, LocalDisplayOffLeavesTheLocalScreenUnwritten) {
  // Only the attribute change touches the console, while the caller still gets the full output.
  caller.LocalDisplay = 0;
  PrintMarkup(display, "Hi", {.fg = 7});
  EXPECT_EQ(line.sent(), At(1, 1) + kGrey + "Hi" + kR);
  EXPECT_THAT(console.calls, ElementsAre("SetAttribute 15"));
}

TEST_F(MarkupTest, CaseModeRewritesTheCallersText) {
  struct Case {
    LetterCase mode;
    std::string expected;
  };
  // Any number but 1 and -1 keeps the letters.
  const Case cases[] = {{LetterCase::kUpper, "HELLO, {WORLD{ \x84"},
                        {LetterCase::kLower, "hello, {world{ \x84"},
                        {LetterCase::kKeep, "Hello, {World{ \x84"},
                        {static_cast<LetterCase>(2), "Hello, {World{ \x84"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Reset();
    caller.HasAnsi = 0;
    // Letters change before the markup is read, so the stored text keeps its braces while the sent
    // text loses them at offsets 7 and 13; the byte above 0x7f stays as it is in every mode.
    std::string text = "Hello, {World{ \x84";
    PrintMarkup(display, text, {.case_mode = c.mode});
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(line.sent(),
              c.expected.substr(0, 7) + c.expected.substr(8, 5) + " \x84");
  }
}

TEST_F(MarkupTest, ClampsTheCursorAndStopsTheColumnAtEighty) {
  struct Case {
    std::int16_t start_row, start_col, row, col;
    std::string text;
    int sent_row, sent_col, end_col;
  };
  // Each case: the starting cursor, the row and col options, the text, the expected sent position
  // and the end column. Options clamp to rows 1..23 and columns 1..80, zero options keep the
  // current cursor, a 0,0 cursor becomes 1,1, and the end column stops at 80 (75 + 10 characters
  // ends at 80, not 85).
  const Case cases[] = {
      {4, 10, 0, 0, "abc", 4, 10, 13},
      {4, 10, 30, 100, "abc", 23, 80, 80},
      {4, 10, -3, -7, "abc", 1, 1, 4},
      {0, 0, 0, 0, "abc", 1, 1, 4},
      {1, 75, 0, 0, "abcdefghij", 1, 75, 80},
      {1, 1, 0, 0, std::string(200, 'y'), 1, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.col);
    Reset();
    display.CurRow = c.start_row;
    display.CurCol = c.start_col;
    PrintMarkup(display, c.text, {.fg = 7, .row = c.row, .col = c.col});
    EXPECT_TRUE(line.sent().starts_with(At(c.sent_row, c.sent_col)))
        << line.sent();
    EXPECT_EQ(display.CurRow, c.sent_row);
    EXPECT_EQ(display.CurCol, c.end_col);
  }
}

TEST_F(MarkupTest, NewlineOptionAdvancesAfterTheText) {
  // The line advance is its own send after the text, so two sends and two console writes; the
  // cursor moves to row 6, column 1.
  PrintMarkup(display, "ab", {.fg = 7, .row = 5, .newline = true});
  const std::string text = At(5, 1) + kGrey + "ab" + kR;
  EXPECT_EQ(line.sent(), text + "\r\n");
  EXPECT_EQ(line.sends(), 2);
  EXPECT_THAT(console.calls, ElementsAre("MoveCursor 5,1", "Write " + text,
                                         "Write \r\n", "SetAttribute 15"));
  EXPECT_EQ(display.CurRow, 6);
  EXPECT_EQ(display.CurCol, 1);
}

TEST_F(NewLinesTest, CountsLinesAndScrollsPastTheWorkArea) {
  struct Case {
    std::int16_t start_row, count;
    std::string input_text;
    std::int16_t local_mode;
    int sent_lines, local_lines, end_row, end_col;
  };
  // Each row: start row, count, InputText, LocalMode, then the CR LF pairs expected on the line
  // and on the console, and the end row and column. A count of 0 or -1 leaves row 5, column 9
  // untouched. From row 22, three lines send five pairs to the caller but three to the console. At
  // row 23 one line sends one pair with InputText "\r" and two with "\r\n". In local mode nothing
  // is sent.
  const Case cases[] = {
      {5, 0, "", 0, 0, 0, 5, 9},       {5, -1, "", 0, 0, 0, 5, 9},
      {5, 1, "", 0, 1, 1, 6, 1},       {5, 2, "", 0, 2, 2, 7, 1},
      {22, 3, "", 0, 5, 3, 23, 1},     {23, 1, "\r", 0, 1, 1, 23, 1},
      {23, 1, "\r\n", 0, 2, 1, 23, 1}, {23, 2, "", 1, 0, 2, 23, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "row " << c.start_row << " count " << c.count);
    Reset();
    caller.LocalMode = c.local_mode;
    display.InputText = c.input_text;
    display.CurRow = c.start_row;
    display.CurCol = 9;
    NewLines(display, c.count);
    std::string crlfs;
    // The caller is expected to get exactly sent_lines CR LF pairs, and the console one "Write
    // \r\n" call for each local line.
    for (int i = 0; i < c.sent_lines; ++i) crlfs += "\r\n";
    EXPECT_EQ(line.sent(), crlfs);
    EXPECT_EQ(console.calls,
              std::vector<std::string>(c.local_lines, "Write \r\n"));
    EXPECT_EQ(display.CurRow, c.end_row);
    EXPECT_EQ(display.CurCol, c.end_col);
  }
}

}  // namespace
}  // namespace telvo
