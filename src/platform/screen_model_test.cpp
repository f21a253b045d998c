/*
 * Drives ScreenModel through Write, PutGlyphs and MoveCursor and checks cells, attributes, cursor,
 * bell count and damage, with a fresh model per case so no state carries over. Row reads
 * characters back from column 1, and Pad fills expected text with spaces to 80, so a full-width
 * comparison also proves that the rest of the row is blank. Attributes are in PC form: background
 * in the high nibble, foreground in the low nibble, 0x08 for bright and 0x80 for blink.
 */
#include "platform/screen_model.h"

#include <gtest/gtest.h>

namespace telvo {
namespace {

std::string Row(const ScreenModel& m, int row, int width = kScreenColumns) {
  std::string text;
  for (int col = 1; col <= width; ++col) {
    text += static_cast<char>(m.At(row, col).ch);
  }
  return text;
}

std::string Pad(std::string text, int width = kScreenColumns) {
  text.resize(width, ' ');
  return text;
}

// ESC [s saves row 3 column 1, the jump to 20;70 writes far, and ESC [u returns to 3;1, where the
// four letters of back leave the cursor on column 5.
TEST(ScreenModel, SmallAnsiScreen) {
  ScreenModel m;
  m.Write(
      "\x1b[2J\x1b[1;33;44mHello\x1b[0m \x1b[31mred\x1b[5;10H\x1b[0;7mX"
      "\x1b[0m\x1b[3;1H\x1b[s\x1b[20;70Hfar\x1b[uback");
  EXPECT_EQ(Row(m, 1, 10), "Hello red ");
  EXPECT_EQ(m.At(1, 1).attr, 0x1E);  // bright yellow on blue
  EXPECT_EQ(m.At(1, 6).attr, 0x07);
  EXPECT_EQ(m.At(1, 7).attr, 0x04);  // red, in PC order
  EXPECT_EQ(m.At(5, 10).ch, 'X');
  EXPECT_EQ(m.At(5, 10).attr, 0x70);  // reverse
  EXPECT_EQ(Row(m, 20).substr(69, 3), "far");
  EXPECT_EQ(Row(m, 3, 4), "back");
  EXPECT_EQ(m.CursorRow(), 3);
  EXPECT_EQ(m.CursorColumn(), 5);
}

TEST(ScreenModel, Colours) {
  struct Case {
    const char* sgr;
    Attribute attr;
  };
  // Worked example: 5;32;41 gives blink 0x80, plus red background 4 << 4 = 0x40, plus green 2,
  // which is 0xC2. ANSI cyan 6 and magenta 5 become PC 3 and 5, so 0x53. Under reverse, bold stays
  // on the shown foreground: 1;7 gives 0x78.
  const Case cases[] = {
      {"\x1b[m", 0x07},
      {"\x1b[1;31m", 0x0C},
      {"\x1b[33m", 0x06},
      {"\x1b[5;32;41m", 0xC2},
      {"\x1b[36;45m", 0x53},
      {"\x1b[1;7m", 0x78},
      {"\x1b[1;34m\x1b[22m", 0x01},
      {"\x1b[37;44m\x1b[39;49m", 0x07},
      {"\x1b[5;7;31m\x1b[25;27m", 0x04},
      {"\x1b[1;31m\x1b[0m", 0x07},
      {"\x1b[1;31;m", 0x07},  // an empty parameter is a 0
  };
  for (const Case& c : cases) {
    ScreenModel m;
    m.Write(c.sgr);
    m.Write("x");
    EXPECT_EQ(m.At(1, 1).attr, c.attr) << testing::PrintToString(c.sgr);
  }
}

TEST(ScreenModel, CursorMovesAreClampedToTheWorkArea) {
  struct Case {
    std::string bytes;
    int row, col;
  };
  // Rows clamp to 23, never to the status rows. A 0 or empty parameter counts as 1, so ESC [0C
  // still moves one column. Tabs stop at 9 and 17 and halt at 80. Device reports, cursor hiding,
  // private modes, an overlong parameter, an intermediate byte or a colon leave the cursor alone.
  // ESC is split from a following 7, 8 or c so that the hex escape does not absorb it.
  const Case cases[] = {
      {"\x1b[5;10H", 5, 10},
      {"\x1b[7;7H\x1b[H", 1, 1},
      {"\x1b[;5f", 1, 5},
      {"\x1b[0;0H", 1, 1},
      {"\x1b[25;1H", 23, 1},
      {"\x1b[99;99H", 23, 80},
      {"\x1b[10;10H\x1b[3A", 7, 10},
      {"\x1b[2;2H\x1b[9A", 1, 2},
      {"\x1b[20;1H\x1b[9B", 23, 1},
      {"\x1b[1;75H\x1b[20C", 1, 80},
      {"\x1b[1;5H\x1b[9D", 1, 1},
      {"\x1b[1;5H\x1b[0C", 1, 6},
      {"\tA", 1, 10},
      {"\x1b[1;9H\t", 1, 17},
      {"\x1b[1;79H\t", 1, 80},
      {"abc\b", 1, 3},
      {"\b", 1, 1},
      {"abc\r", 1, 1},
      {"\x1b[3;4H\x1b[s\x1b[10;10H\x1b[u", 3, 4},
      {"\x1b[3;4H\x1b"
       "7\x1b[10;10H\x1b"
       "8",
       3, 4},
      {"\x1b[5;5H\x1b[6n\x1b[?25l\x1b[=7h", 5, 5},
      {"\x1b[5;5H\x1b[" + std::string(1000, '1') + "H", 5, 5},
      {"\x1b[5;5H\x1b[2 q\x1b[1:2H", 5, 5},
  };
  for (const Case& c : cases) {
    ScreenModel m;
    m.Write(c.bytes);
    EXPECT_EQ(m.CursorRow(), c.row) << testing::PrintToString(c.bytes);
    EXPECT_EQ(m.CursorColumn(), c.col) << testing::PrintToString(c.bytes);
  }
}

TEST(ScreenModel, WrapsWhenACharacterGoesPastColumn80) {
  ScreenModel m;
  // Eighty glyphs leave the wrap pending on column 80, so the CR LF moves down only once, and in
  // the later run only the 81st c starts row 6.
  m.Write(std::string(80, 'a'));
  EXPECT_EQ(m.CursorRow(), 1);
  EXPECT_EQ(m.CursorColumn(), 80);
  m.Write("\r\nb");  // a full row followed by CR LF leaves no blank row
  EXPECT_EQ(Row(m, 2, 2), "b ");

  m.Write("\x1b[5;1H" + std::string(81, 'c'));
  EXPECT_EQ(Row(m, 5), std::string(80, 'c'));
  EXPECT_EQ(Row(m, 6, 2), "c ");
  EXPECT_EQ(m.CursorRow(), 6);
  EXPECT_EQ(m.CursorColumn(), 2);
}

TEST(ScreenModel, ScrollingKeepsTheStatusRows) {
  ScreenModel m;
  m.PutGlyphs(24, 1, "status", 0x70);
  m.PutGlyphs(25, 1, "help", 0x1F);
  // Two scrolls: the CR LF after bottom pushes top off, and the one after new pushes second off.
  // The fresh row 23 takes the colour current then, blue over light grey, 0x17.
  m.Write("\x1b[1;1Htop\r\nsecond\r\nthird\x1b[23;1Hbottom\r\nnew\x1b[44m\r\n");
  EXPECT_EQ(Row(m, 1), Pad("third"));
  EXPECT_EQ(Row(m, 21), Pad("bottom"));
  EXPECT_EQ(Row(m, 22), Pad("new"));
  EXPECT_EQ(Row(m, 23), Pad(""));
  EXPECT_EQ(m.At(23, 1).attr, 0x17);  // the new row takes the current colour
  EXPECT_EQ(Row(m, 24, 6), "status");
  EXPECT_EQ(Row(m, 25, 4), "help");
  EXPECT_EQ(m.At(24, 1).attr, 0x70);

  // Nothing interpreted reaches the status rows, even from a cursor that
  // was left there.
  m.MoveCursor(24, 10);
  // From a cursor on row 24, the x, the moves to row 25 and down 99, and both erases all stay
  // within rows 1 to 23.
  m.Write("x\x1b[25;1Hy\x1b[99B\x1b[Kz\x1b[0J");
  EXPECT_EQ(Row(m, 24, 10), "status    ");
  EXPECT_EQ(Row(m, 25, 4), "help");
  EXPECT_EQ(m.CursorRow(), 23);
}

TEST(ScreenModel, EraseUsesTheCurrentColour) {
  struct Case {
    const char* erase;
    std::string row2, row3, row4;
    int row, col;
  };
  // Rows 2-4 hold "abcdef", the cursor is on row 3 column 3.
  const Case cases[] = {
      {"\x1b[K", "abcdef", "ab", "abcdef", 3, 3},
      {"\x1b[0K", "abcdef", "ab", "abcdef", 3, 3},
      {"\x1b[1K", "abcdef", "   def", "abcdef", 3, 3},
      {"\x1b[2K", "abcdef", "", "abcdef", 3, 3},
      {"\x1b[J", "abcdef", "ab", "", 3, 3},
      {"\x1b[1J", "", "   def", "abcdef", 3, 3},
      {"\x1b[2J", "", "", "", 1, 1},
      {"\f", "", "", "", 1, 1},
  };
  for (const Case& c : cases) {
    ScreenModel m;
    m.PutGlyphs(24, 1, "kept", 0x07);
    m.Write("\x1b[2;1Habcdef\x1b[3;1Habcdef\x1b[4;1Habcdef\x1b[3;3H\x1b[41m");
    m.Write(c.erase);
    const std::string shown = testing::PrintToString(c.erase);
    EXPECT_EQ(Row(m, 2), Pad(c.row2)) << shown;
    EXPECT_EQ(Row(m, 3), Pad(c.row3)) << shown;
    EXPECT_EQ(Row(m, 4), Pad(c.row4)) << shown;
    EXPECT_EQ(Row(m, 24, 4), "kept") << shown;
    EXPECT_EQ(m.CursorRow(), c.row) << shown;
    EXPECT_EQ(m.CursorColumn(), c.col) << shown;
    // ESC [41m made the current attribute 0x47. Cell (3,6) holds f unless erased, so it must be
    // blank exactly when it carries 0x47. 1K clears columns 1 to 3, the cursor's column included.
    EXPECT_EQ(m.At(3, 6).ch == ' ', m.At(3, 6).attr == 0x47) << shown;
  }
}

TEST(ScreenModel, ForeignSequencesAreConsumed) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Each of OSC ended by BEL or by ESC backslash, DCS, a CSI with final q, a charset designation,
  // ESC c and a private mode vanishes, so A and B end up adjacent. Only NUL is dropped among the
  // lone controls shown.
  const Case cases[] = {
      {"A\x1b]0;title\aB", "AB"},
      {"A\x1b]0;title\x1b\\B", "AB"},
      {"A\x1bP1$r\x1b\\B", "AB"},
      {"A\x1b[5qB", "AB"},
      {"A\x1b(BB", "AB"},
      {"A\x1b"
       "cB",
       "AB"},
      {"A\x1b[?1049hB", "AB"},
      // A sequence cut short by a letter: the letter still shows.
      {"A\x1b[1\x82"
       "B",
       "A\x82"
       "B"},
      // Controls without a job show as their glyphs, as on a PC.
      {"A\x01\x18"
       "B",
       "A\x01\x18"
       "B"},
      {std::string("A\0B", 3), "AB"},
  };
  for (const Case& c : cases) {
    ScreenModel m;
    m.Write(c.bytes);
    EXPECT_EQ(Row(m, 1), Pad(c.text)) << testing::PrintToString(c.bytes);
  }

  // An unterminated control string gives up rather than swallow the call.
  ScreenModel m;
  // The 600-byte OSC is never terminated, yet the text after it is still printed from column 1 of
  // the cursor's row.
  m.Write("\x1b]" + std::string(600, 't') + "\r\nvisible");
  EXPECT_EQ(Row(m, m.CursorRow(), 7), "visible");
}

TEST(ScreenModel, BellsAreCounted) {
  ScreenModel m;
  m.Write("a\a\ab");
  EXPECT_EQ(m.Bells(), 2u);
  EXPECT_EQ(Row(m, 1, 3), "ab ");
}

// The same bytes give the same screen however they are split: a sequence
// may straddle two writes.
TEST(ScreenModel, SplitAnywhereGivesTheSameScreen) {
  const std::string bytes =
      "\x1b[2J\x1b[1;33;44mHi\x1b[0m\x1b]0;t\a\x1b[22;70Hwrap around the "
      "end\r\n\x1b[s\x1b[3A\x1b[Kx\x1b[u\x1b(B\ty\x1b[1;36mz\x1b[2;2H\x1b[1K"
      // A parameter string past the length kept is ignored whole, wherever
      // the pieces cut it.
      "\x1b[1;31;" +
      std::string(40, '4') + "mq\x1b[4;4H";
  ScreenModel whole;
  whole.Write(bytes);
  // Every cut point, including ones inside escapes, the OSC and the long parameter. ASSERT stops
  // at the first split that differs, and the status rows are compared too.
  for (std::size_t split = 1; split < bytes.size(); ++split) {
    ScreenModel parts;
    parts.Write(bytes.substr(0, split));
    parts.Write(bytes.substr(split));
    ASSERT_EQ(parts.CursorRow(), whole.CursorRow()) << split;
    ASSERT_EQ(parts.CursorColumn(), whole.CursorColumn()) << split;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        ASSERT_EQ(parts.At(row, col).ch, whole.At(row, col).ch) << split;
        ASSERT_EQ(parts.At(row, col).attr, whole.At(row, col).attr) << split;
      }
    }
  }
}

TEST(ScreenModel, PutGlyphsWritesControlsAsGlyphs) {
  ScreenModel m;
  m.Write("\x1b[5;5H");
  std::string controls;
  for (int b = 0; b < 32; ++b) controls += static_cast<char>(b);
  // All 32 control bytes, BEL and ESC among them, become glyphs on row 25 without counting a bell,
  // and the cursor ends one past the last glyph, on column 33.
  m.PutGlyphs(25, 1, controls, 0x1F);
  for (int b = 0; b < 32; ++b) {
    EXPECT_EQ(m.At(25, b + 1).ch, b);
    EXPECT_EQ(m.At(25, b + 1).attr, 0x1F);
  }
  EXPECT_EQ(m.CursorRow(), 25);
  EXPECT_EQ(m.CursorColumn(), 33);
  EXPECT_EQ(m.Bells(), 0u);

  // Clipped at column 80, and nothing scrolls.
  m.PutGlyphs(23, 78, "\x18\x19\x1a\x1b", 0x07);
  // Only 0x18 to 0x1A fit in columns 78 to 80. The fourth byte is dropped and the cursor stays on
  // 80.
  EXPECT_EQ(Row(m, 23).substr(77), "\x18\x19\x1a");
  EXPECT_EQ(m.CursorRow(), 23);
  EXPECT_EQ(m.CursorColumn(), 80);
  EXPECT_EQ(m.PendingScrolls(), 0);
}

TEST(ScreenModel, DamageFollowsScrolledRows) {
  ScreenModel m;
  m.ClearDamage();
  m.Write("\x1b[10;5Hx");
  EXPECT_TRUE(m.IsDirty(10, 5));
  EXPECT_FALSE(m.IsDirty(10, 6));
  // Two line feeds on row 23 scroll twice: the mark of x moves from row 10 to row 8, the uncovered
  // rows 22 and 23 are dirty, and status row 24 is not.
  m.Write("\x1b[23;1H\n\n");
  EXPECT_EQ(m.PendingScrolls(), 2);
  EXPECT_TRUE(m.IsDirty(8, 5));
  EXPECT_FALSE(m.IsDirty(10, 5));
  EXPECT_TRUE(m.IsDirty(22, 1));
  EXPECT_TRUE(m.IsDirty(23, 80));
  EXPECT_FALSE(m.IsDirty(24, 1));
}

}  // namespace
}  // namespace telvo
