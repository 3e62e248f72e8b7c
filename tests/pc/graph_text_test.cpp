// Text output of the graphics library: whole 8x16 cells in the text colour
// on colour 0, the text position and how it advances, wraps and clamps,
// and text in the text mode.
#include <gtest/gtest.h>

#include <string>

#include "pc/graph.h"
#include "pc/machine.h"
#include "tests/pc/graph_support.h"

namespace {

using namespace graph_test;

// The cell at text row and column (from 1) matches glyph c in `ink` on 0.
::testing::AssertionResult cell_shows(const Screen& s, int row, int col, uint8_t c, int ink) {
  const pc::Font& font = pc::machine().font;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const int px = (col - 1) * 8 + x, py = (row - 1) * 16 + y;
      const int want = (font.row(c, y) & (0x80 >> x)) ? ink : 0;
      const int got = s[size_t(py) * width + px];
      if (got != want)
        return ::testing::AssertionFailure() << "cell " << row << "," << col << " pixel (" << x << "," << y
                                             << ") is " << got << ", expected " << want;
    }
  return ::testing::AssertionSuccess();
}

void expect_position(int row, int col) {
  const TextPosition p = gr_gettextposition();
  EXPECT_EQ(p.row, row);
  EXPECT_EQ(p.col, col);
}

using GraphText = Mode18;

TEST_F(GraphText, PaintsWholeCellsAndLeavesTheRestAlone) {
  const Screen background = pattern(11);
  load(background);
  gr_settextcolor(14);
  gr_settextposition(2, 3);
  gr_outtext("A\xDB g");
  const Screen s = screen();
  EXPECT_TRUE(cell_shows(s, 2, 3, 'A', 14));
  EXPECT_TRUE(cell_shows(s, 2, 4, 0xDB, 14));  // a byte above 127: the full block
  EXPECT_TRUE(cell_shows(s, 2, 5, ' ', 14));   // a blank paints its cell in colour 0
  EXPECT_TRUE(cell_shows(s, 2, 6, 'g', 14));
  expect_position(2, 7);
  // Everything outside the four cells is as it was.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inside = y >= 16 && y < 32 && x >= 16 && x < 48;
      if (!inside) {
        ASSERT_EQ(s[size_t(y) * width + x], background[size_t(y) * width + x]) << x << "," << y;
      }
    }
}

TEST_F(GraphText, EveryTextColourLandsInTheRightPlanes) {
  for (int ink = 0; ink < 16; ++ink) {
    gr_settextcolor(static_cast<short>(ink));
    gr_settextposition(static_cast<short>(ink + 1), static_cast<short>(ink * 5 + 1));
    gr_outtext("\x01");
  }
  const Screen s = screen();
  for (int ink = 0; ink < 16; ++ink) EXPECT_TRUE(cell_shows(s, ink + 1, ink * 5 + 1, 0x01, ink)) << ink;
}

TEST_F(GraphText, ThePositionAdvancesWrapsAndClamps) {
  struct Case {
    short row, col;
    std::string text;
    int end_row, end_col;
  } cases[] = {
      {1, 1, "abc", 1, 4},   {1, 78, "abc", 2, 1},  // the last column is written, then the next row
      {1, 79, "abcd", 2, 3},                        // wraps to column 1 of the next row
      {30, 80, "XY", 1, 2},                         // after the bottom row: the top row
      {5, 10, "A\nB", 6, 2},                        // a line feed starts the next row at column 1
      {30, 4, "\n", 1, 1},   {3, 3, "", 3, 3},
      {0, 0, "z", 1, 2},  // positions are clamped onto the screen
      {99, 99, "z", 1, 1},   {-4, 40, "", 1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.col << " \"" << c.text << "\"");
    gr_settextposition(c.row, c.col);
    gr_outtext(c.text.c_str());
    expect_position(c.end_row, c.end_col);
  }
}

TEST_F(GraphText, WrappedCharactersLandWhereThePositionSays) {
  gr_settextposition(1, 80);
  gr_outtext("PQ");
  gr_settextposition(30, 80);
  gr_outtext("RS");
  gr_settextposition(10, 20);
  gr_outtext("T\nU");
  const Screen s = screen();
  EXPECT_TRUE(cell_shows(s, 1, 80, 'P', 15));
  EXPECT_TRUE(cell_shows(s, 2, 1, 'Q', 15));
  EXPECT_TRUE(cell_shows(s, 30, 80, 'R', 15));
  EXPECT_TRUE(cell_shows(s, 1, 1, 'S', 15));
  EXPECT_TRUE(cell_shows(s, 10, 20, 'T', 15));
  EXPECT_TRUE(cell_shows(s, 11, 1, 'U', 15));
  EXPECT_TRUE(cell_shows(s, 10, 21, ' ', 0));  // the line feed painted nothing
  EXPECT_TRUE(nothing_past_screen());
}

TEST_F(GraphText, SetTextPositionReturnsThePreviousOne) {
  TextPosition p = gr_settextposition(12, 34);
  EXPECT_EQ(p.row, 1);
  EXPECT_EQ(p.col, 1);
  p = gr_settextposition(5, 6);
  EXPECT_EQ(p.row, 12);
  EXPECT_EQ(p.col, 34);
  expect_position(5, 6);
}

TEST_F(GraphText, ARowOfTextCoversAnEarlierOneExactly) {
  gr_settextposition(2, 2);
  gr_outtext("Hue        :  0.071");
  gr_settextposition(2, 2);
  gr_outtext("Hue       *:  1.000");
  const Screen s = screen();
  const std::string now = "Hue       *:  1.000";
  for (size_t i = 0; i < now.size(); ++i)
    EXPECT_TRUE(cell_shows(s, 2, static_cast<int>(i) + 2, static_cast<uint8_t>(now[i]), 15)) << i;
}

TEST(GraphTextMode, TextInModeThreeGoesToTheTextScreen) {
  pc::machine().reset();
  ASSERT_EQ(gr_setvideomode(3), 25);
  gr_settextposition(2, 5);
  gr_outtext("Hi\x18\a!");
  const pc::TextScreen& text = pc::machine().text;
  EXPECT_EQ(text.char_at(1, 4), 'H');
  EXPECT_EQ(text.char_at(1, 5), 'i');
  EXPECT_EQ(text.char_at(1, 6), 0x18);
  EXPECT_EQ(text.char_at(1, 7), ' ');  // a byte the teletype would act on
  EXPECT_EQ(text.char_at(1, 8), '!');
  expect_position(2, 10);
  EXPECT_EQ(text.cursor_row(), 1);
  EXPECT_EQ(text.cursor_col(), 9);
  // Nothing went into the planes.
  for (uint32_t offset = 0; offset < 4000; ++offset)
    ASSERT_EQ(pc::machine().vga.planes_at(static_cast<uint16_t>(offset)), 0u) << offset;
}

TEST(GraphTextMode, ANullTextDoesNothing) {
  pc::machine().reset();
  ASSERT_EQ(gr_setvideomode(18), 30);
  gr_outtext(nullptr);
  expect_position(1, 1);
}

}  // namespace
