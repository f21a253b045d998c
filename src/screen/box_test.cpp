/*
 * Checks BoxIt by drawing onto a fake local console and reading back its cells: characters,
 * attributes and the display cursor. The fixture turns on ANSI, colour and the local display so
 * every piece reaches the console. Ground characters are laid down first with PutGlyphs, so the
 * tests can tell which cells BoxIt overwrote, which it left alone and which it only darkened.
 */
#include "screen/box.h"

#include <gtest/gtest.h>

#include <string>

#include "lowlevel/colour_attribute.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "testing/recording_caller_line.h"

namespace telvo {
namespace {

// Builds a string from raw character codes so that expectations can name codes above 127 directly.
std::string Bytes(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text += static_cast<char>(code);
  return text;
}

class BoxItTest : public ::testing::Test {
 protected:
  BoxItTest() {
    // The value -1 switches each of these on; Display::LocalDisplayOn and the ANSI framing both
    // test for exactly -1.
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.LocalDisplay = -1;
  }

  // Takes 1-based inclusive columns, so Text(2, 10, 20) returns the eleven cells from column 10
  // through column 20.
  std::string Text(int row, int from, int to) const {
    return RowText(console, row).substr(from - 1, to - from + 1);
  }

  FakeClock clock{{2026, 12, 13, 10, 0, 0}};
  LocalConsole console{-1, clock};
  CallerInfo caller;
  Display display{caller, console, clock};
  RecordingLine& line = testing::InstallRecordingLine(display.line);
};

TEST_F(BoxItTest, DrawsEachStyle) {
  struct Case {
    FrameStyle style;
    int tl, tr, bl, br, v, h;
  };
  const Case cases[] = {
      {FrameStyle::kSingle, 218, 191, 192, 217, 179, 196},
      {FrameStyle::kDouble, 201, 187, 200, 188, 186, 205},
      {FrameStyle::kDoubleVertical, 214, 183, 211, 189, 186, 196},
      {FrameStyle::kDoubleHorizontal, 213, 184, 212, 190, 179, 205},
      {FrameStyle::kBlank, 32, 32, 32, 32, 32, 32},
      // A style number from nowhere still draws a frame, in blanks.
      {static_cast<FrameStyle>(5), 32, 32, 32, 32, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    // Clears the local screen so each style starts on fresh ground.
    console.Write("\x1b[2J");
    // Fills the box area with 'x' so that the unfilled inside can be seen to survive.
    for (int row = 2; row <= 5; ++row)
      console.PutGlyphs(row, 10, std::string(11, 'x'), 0x07);

    BoxIt(display, {.top = 2,
                    .left = 10,
                    .bottom = 5,
                    .right = 20,
                    .style = c.style,
                    .frame_fg = 14,
                    .frame_bg = 1});

    EXPECT_EQ(
        Text(2, 10, 20),
        Bytes({c.tl}) + std::string(9, static_cast<char>(c.h)) + Bytes({c.tr}));
    for (int row : {3, 4}) {
      EXPECT_EQ(Text(row, 10, 20),
                Bytes({c.v}) + std::string(9, 'x') + Bytes({c.v}));
    }
    EXPECT_EQ(
        Text(5, 10, 20),
        Bytes({c.bl}) + std::string(9, static_cast<char>(c.h)) + Bytes({c.br}));
    // Samples one cell each from the top border, the right side and the bottom border.
    for (auto [row, col] : {std::pair{2, 10}, {3, 20}, {5, 15}}) {
      EXPECT_EQ(console.CellAt(row, col).attr, ColourAttribute(14, 1));
    }
    // The bottom border prints 11 characters from column 10, so MovePast leaves the cursor at 10 +
    // 11 = 21 on row 5.
    EXPECT_EQ(display.CurRow, 5);
    EXPECT_EQ(display.CurCol, 21);
  }
}

TEST_F(BoxItTest, SetsTheTitleBetweenTees) {
  BoxIt(display, {.top = 2,
                  .left = 25,
                  .bottom = 12,
                  .right = 55,
                  .style = FrameStyle::kDouble,
                  .frame_fg = 0,
                  .frame_bg = 3,
                  .fill_fg = 15,
                  .fill_bg = 3,
                  .fill_char = 32,
                  .title = "Telvo Menu",
                  .title_fg = 12,
                  .title_bg = 3});

  // W = 29 and T = 12: seven horizontals on the left, eight on the right.
  EXPECT_EQ(Text(2, 25, 55), Bytes({201}) + std::string(7, '\xcd') +
                                 Bytes({181}) + " Telvo Menu " + Bytes({198}) +
                                 std::string(8, '\xcd') + Bytes({187}));
  // Columns 34 to 45 are the 12 cells of the title with its blanks, and all of them carry the
  // title colours.
  EXPECT_EQ(Text(2, 34, 45), " Telvo Menu ");
  EXPECT_EQ(console.CellAt(2, 34).attr, ColourAttribute(12, 3));
  EXPECT_EQ(console.CellAt(2, 45).attr, ColourAttribute(12, 3));
  // The tees on either side of the title stay in the frame colours.
  EXPECT_EQ(console.CellAt(2, 33).attr, ColourAttribute(0, 3));
  EXPECT_EQ(console.CellAt(2, 46).attr, ColourAttribute(0, 3));
}

TEST_F(BoxItTest, DropsATitleThatDoesNotFit) {
  // W = 10: a title of W - 4 = 6 characters still fits, 7 do not.
  BoxIt(display, {.top = 1,
                  .left = 1,
                  .bottom = 3,
                  .right = 12,
                  .style = FrameStyle::kSingle,
                  .title = "ABCDEF"});
  // Inside is 12 - 1 - 1 = 10 and the gap is 8, which leaves spare 2 and run 0, so the tees touch
  // the corners.
  EXPECT_EQ(Text(1, 1, 12), Bytes({218, 180}) + " ABCDEF " + Bytes({195, 191}));

  BoxIt(display, {.top = 5,
                  .left = 1,
                  .bottom = 7,
                  .right = 12,
                  .style = FrameStyle::kSingle,
                  .title = "ABCDEFG"});
  // Seven letters exceed 10 - 4, so the title is dropped and a plain run of ten horizontals is
  // drawn.
  EXPECT_EQ(Text(5, 1, 12),
            Bytes({218}) + std::string(10, '\xc4') + Bytes({191}));
}

TEST_F(BoxItTest, FillsTheInsideOnlyWhenAFillColourIsSet) {
  for (int row = 1; row <= 10; ++row)
    console.PutGlyphs(row, 1, std::string(30, 'x'), 0x07);

  BoxIt(display, {.top = 1,
                  .left = 1,
                  .bottom = 4,
                  .right = 10,
                  .style = FrameStyle::kSingle,
                  .frame_fg = 7,
                  .fill_fg = 15,
                  .fill_bg = 3,
                  .fill_char = 0xb0});
  // This second box sets no fill colour.
  BoxIt(display, {.top = 6,
                  .left = 1,
                  .bottom = 9,
                  .right = 10,
                  .style = FrameStyle::kSingle,
                  .frame_fg = 7});

  for (int row : {2, 3}) {
    // The fill character covers inside columns 2 to 9 in the fill colours.
    EXPECT_EQ(Text(row, 2, 9), std::string(8, '\xb0'));
    EXPECT_EQ(console.CellAt(row, 5).attr, ColourAttribute(15, 3));
  }
  // The unfilled box leaves its inside ground untouched.
  for (int row : {7, 8}) EXPECT_EQ(Text(row, 2, 9), std::string(8, 'x'));
}

TEST_F(BoxItTest, ShadowDarkensWhatIsAlreadyThere) {
  // Ground to the right of and below the box: yellow letters, and one column
  // of light grey read last, whose shade (7 - 8) falls back to dark grey.
  for (int row = 1; row <= 8; ++row) {
    console.PutGlyphs(row, 1, "abcdefghijklmnopqrstuvwxyz",
                      ColourAttribute(14, 0));
  }
  console.PutGlyphs(6, 12, "Q", ColourAttribute(7, 0));

  BoxIt(display, {.top = 2,
                  .left = 3,
                  .bottom = 5,
                  .right = 10,
                  .style = FrameStyle::kSingle,
                  .frame_fg = 15,
                  .shadow = true});

  // The right shadow keeps the letters k and l and darkens yellow 14 to 6.
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(Text(row, 11, 12), "kl") << row;
    EXPECT_EQ(console.CellAt(row, 11).attr, ColourAttribute(6, 0)) << row;
    EXPECT_EQ(console.CellAt(row, 12).attr, ColourAttribute(6, 0)) << row;
  }
  // The top border's row casts none; the lower piece runs from left + 2.
  EXPECT_EQ(console.CellAt(2, 11).attr, ColourAttribute(14, 0));
  // Row 6's lower piece spans columns 5 to 12 and keeps its characters. Its last cell is the grey
  // Q, so the whole piece, column 5 included, takes shade 8.
  EXPECT_EQ(Text(6, 3, 13), "cdefghijkQm");
  EXPECT_EQ(console.CellAt(6, 4).attr, ColourAttribute(14, 0));
  EXPECT_EQ(console.CellAt(6, 5).attr, ColourAttribute(8, 0));
  EXPECT_EQ(console.CellAt(6, 12).attr, ColourAttribute(8, 0));
  EXPECT_EQ(console.CellAt(6, 13).attr, ColourAttribute(14, 0));
  // Nothing is shadowed two rows below the box.
  EXPECT_EQ(console.CellAt(7, 5).attr, ColourAttribute(14, 0));
}

TEST_F(BoxItTest, ShadowStopsAtTheScreenEdges) {
  // Lays down ground of 'z' in attribute 0x0c, whose low nibble 12 shades to 4.
  for (int row = 1; row <= 25; ++row)
    console.PutGlyphs(row, 60, std::string(21, 'z'), 0x0c);
  console.PutGlyphs(24, 60, "STATUS LINE TEXT HERE", 0x70);

  // Right edge at 79: only column 80 is left for the shadow. Bottom on row 23:
  // the lower piece is read from row 24 and, rows being clamped, lands on 23.
  BoxIt(display, {.top = 20,
                  .left = 60,
                  .bottom = 23,
                  .right = 79,
                  .style = FrameStyle::kSingle,
                  .frame_fg = 15,
                  .shadow = true});

  // Columns 80 and 81 are asked for, but only column 80 exists, so the right shadow is one cell
  // wide.
  for (int row = 21; row <= 22; ++row) {
    EXPECT_EQ(console.CellAt(row, 80).ch, 'z') << row;
    EXPECT_EQ(console.CellAt(row, 80).attr, ColourAttribute(4, 0)) << row;
  }
  // The top border row keeps its ground colour.
  EXPECT_EQ(console.CellAt(20, 80).attr, 0x0c);
  // The bottom border starts at column 60 of row 23 with the single style's bottom_left code.
  EXPECT_EQ(console.CellAt(23, 60).ch, 0xc0);
  // The piece read from row 24, columns 62 to 80, ends on a cell of attribute 0x70. Its low nibble
  // 0 gives 0 - 8 = -8, which falls back to shade 8.
  EXPECT_EQ(Text(23, 62, 80), "ATUS LINE TEXT HERE");
  EXPECT_EQ(console.CellAt(23, 62).attr, ColourAttribute(8, 0));
  // Row 24 itself is left as it was.
  EXPECT_EQ(Text(24, 60, 80), "STATUS LINE TEXT HERE");
}

}  // namespace
}  // namespace telvo
