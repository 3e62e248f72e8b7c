// The graphics library's mode set and drawing state, rectangles and lines,
// checked pixel for pixel against a plain model of the screen, on a busy
// background so that a wrong bit mask or latch shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "tests/pc/graph_support.h"

namespace {

using namespace graph_test;

// Asks INT 10h function 0Fh for the current mode. Bit 7 is masked off because it can carry the
// flag of a mode set that kept the video memory.
uint8_t bios_mode() {
  REGS r{};
  r.h.ah = 0x0F;
  int86(0x10, &r, &r);
  return r.h.al & 0x7F;
}

TEST(GraphMode, SetsModesAndReportsTheirTextRows) {
  // A refused mode gives 0 rows. The 21 and 12 rows are the whole 16-line rows that fit in 350 and
  // 200 lines. 0x104 has 4, a real mode, in its low byte, so it catches a mode number cut to eight
  // bits.
  struct Case {
    short mode;
    short rows;
    uint8_t active_after;
  } cases[] = {
      {18, 30, 0x12},   {3, 25, 0x03},    {0x10, 21, 0x10},
      {0x13, 12, 0x13}, {0x55, 0, 0x03},  // the BIOS has no such mode: nothing changes
      {-1, 0, 0x03},    {0x104, 0, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Back to text mode 3 before each case, so that a refused mode shows as 3 and not as the mode
    // of the case before.
    pc::machine().reset();
    EXPECT_EQ(gr_setvideomode(c.mode), c.rows);
    EXPECT_EQ(bios_mode(), c.active_after);
  }
}

TEST(GraphMode, AnAdapterWithoutMode18RefusesIt) {
  pc::MachineOptions options;
  options.adapter = pc::Adapter::ega;
  pc::machine().reset(options);
  EXPECT_EQ(gr_setvideomode(18), 0);
  EXPECT_EQ(bios_mode(), 0x03);
  // Drawing in the text mode that stayed puts nothing into the planes.
  gr_rectangle(GR_FILL, 0, 0, 639, 479);
  EXPECT_EQ(pc::machine().vga.planes_at(0), 0u);
}

TEST(GraphMode, ModeSetAndMachineResetStartTheDrawingStateAfresh) {
  pc::machine().reset();
  ASSERT_EQ(gr_setvideomode(18), 30);
  // Moves each part of the state away from its starting value, so a value that survives the mode
  // set or the reset shows up.
  auto scramble = [] {
    gr_setcolor(3);
    gr_settextcolor(4);
    gr_moveto(100, 200);
    gr_settextposition(7, 9);
  };
  auto expect_fresh = [] {
    EXPECT_EQ(gr_getcolor(), 15);
    EXPECT_EQ(gr_gettextcolor(), 15);
    EXPECT_EQ(gr_gettextposition().row, 1);
    EXPECT_EQ(gr_gettextposition().col, 1);
  };
  scramble();
  ASSERT_EQ(gr_setvideomode(18), 30);
  // The pen has no getter here, so a line shows where it is: left at (100, 200), it would draw
  // from there instead.
  expect_fresh();
  // The pen is back at (0, 0): a line to (3, 0) covers x 0 to 3.
  gr_lineto(3, 0);
  for (int x = 0; x <= 3; ++x) EXPECT_EQ(pixel(x, 0), 15);
  EXPECT_EQ(pixel(4, 0), 0);

  // This time no mode set follows, so the machine reset alone has to restore the state.
  scramble();
  pc::machine().reset();
  expect_fresh();
}

TEST(GraphMode, DrawsForTheModeTheBiosHasHoweverItWasSet) {
  pc::machine().reset();
  REGS r{};
  // Function 0 in AH and mode 12h in AL set the mode without going through gr_setvideomode, so the
  // library has to learn of it from the BIOS.
  r.x.ax = 0x0012;
  int86(0x10, &r, &r);
  gr_rectangle(GR_FILL, 0, 0, 7, 0);
  EXPECT_EQ(pixel(0, 0), 15);
  EXPECT_EQ(pixel(7, 0), 15);
  gr_settextposition(30, 80);
  EXPECT_EQ(gr_gettextposition().row, 30);

  r.x.ax = 0x0003;
  int86(0x10, &r, &r);
  gr_rectangle(GR_FILL, 0, 0, 639, 479);
  EXPECT_EQ(pc::machine().vga.planes_at(100), 0u);
  // The same request that gave row 30 in mode 12h is held to the 25 rows of the text mode.
  gr_settextposition(30, 80);
  EXPECT_EQ(gr_gettextposition().row, 25);
}

TEST(GraphMode, ColourSettersReturnThePreviousValue) {
  pc::machine().reset();
  EXPECT_EQ(gr_setcolor(9), 15);
  EXPECT_EQ(gr_setcolor(2), 9);
  EXPECT_EQ(gr_getcolor(), 2);
  EXPECT_EQ(gr_settextcolor(6), 15);
  EXPECT_EQ(gr_settextcolor(1), 6);
  EXPECT_EQ(gr_gettextcolor(), 1);
}

using GraphRectangle = Mode18;

TEST_F(GraphRectangle, FilledAndBorderRectanglesIncludeBothCorners) {
  struct Case {
    short control, x1, y1, x2, y2;
  } cases[] = {
      {GR_FILL, 10, 20, 30, 40},     {GR_FILL, 30, 40, 10, 20},    // corners either way
      {GR_FILL, 440, 265, 630, 470}, {GR_FILL, 3, 5, 6, 5},        // inside one byte column
      {GR_FILL, 7, 0, 8, 479},       {GR_FILL, 5, 5, 5, 5},        // one pixel
      {GR_FILL, 0, 0, 639, 479},     {GR_FILL, 0, 100, 639, 101},  // whole rows
      {GR_FILL, 9, 300, 22, 300},    {GR_FILL, 17, 10, 17, 200},
      {GR_BORDER, 0, 272, 271, 383}, {GR_BORDER, 263, 336, 7, 351},
      {GR_BORDER, 20, 20, 21, 21},   {GR_BORDER, 50, 60, 50, 90},  // degenerate frames
      {GR_BORDER, 13, 7, 14, 7},     {GR_BORDER, 0, 0, 639, 479},
      {GR_BORDER, 30, 30, 40, 32},   {GR_BORDER, 101, 50, 99, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.control << " (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    // The seed differs with the rectangle, so the cases do not all run over one background.
    Screen expected = pattern(c.x1 * 7 + c.y2);
    load(expected);
    // Only the model sorts the corners; gr_rectangle gets them in the order the case gives.
    const int x1 = std::min(c.x1, c.x2), x2 = std::max(c.x1, c.x2);
    const int y1 = std::min(c.y1, c.y2), y2 = std::max(c.y1, c.y2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (c.control == GR_FILL || x == x1 || x == x2 || y == y1 || y == y2) set(expected, x, y, 11);
    // Colour 11 is 1011 in binary, so planes 0, 1 and 3 must be set and plane 2 cleared under the
    // shape. Drawing that only sets bits would leave background in plane 2.
    gr_setcolor(11);
    gr_rectangle(c.control, c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(same_screen(expected, screen()));
  }
}

TEST_F(GraphRectangle, AnUnknownControlDrawsNothing) {
  gr_rectangle(7, 10, 10, 20, 20);
  // An inside point and a corner: one would show a fill, the other a fill or a border.
  EXPECT_EQ(pixel(15, 15), 0);
  EXPECT_EQ(pixel(10, 10), 0);
}

TEST_F(GraphRectangle, DrawingLeavesTheVgaAsTheModeSetLeftIt) {
  // A fill, a line and text all run before the registers are read, so whichever of them leaves one
  // changed is caught.
  gr_setcolor(5);
  gr_rectangle(GR_FILL, 3, 3, 100, 50);
  gr_moveto(0, 0);
  gr_lineto(100, 33);
  gr_outtext("x");
  const pc::Vga& vga = pc::machine().vga;
  // A full bit mask lets all eight pixels of a byte through, a map mask of 0x0F writes all four
  // planes, and function select 0 means no rotation and no logical operation.
  EXPECT_EQ(vga.bit_mask(), 0xFF);
  EXPECT_EQ(vga.map_mask(), 0x0F);
  EXPECT_EQ(vga.function_select(), 0);
  EXPECT_EQ(vga.read_map(), 0);
  // Bits 0 and 1 are the write mode and bit 3 the read mode; 0x0B picks out just these.
  EXPECT_EQ(vga.graphics_mode() & 0x0B, 0);
  EXPECT_EQ(vga.attribute_reg(0x10) & 1, 1);
  // A plain CPU write now lands as written in all planes: no set/reset left.
  outp(vga::graphics_index_port, vga::gc_enable_set_reset);
  // The data port reads the register chosen by the index written just before, so the two accesses
  // must stay in this order.
  EXPECT_EQ(inp(vga::graphics_data_port) & 0x0F, 0);
}

TEST_F(GraphRectangle, ClipsAtEveryEdgeWithoutTouchingMemoryPastTheScreen) {
  struct Case {
    short control, x1, y1, x2, y2;
  } cases[] = {
      {GR_FILL, -10, -10, 700, 500},   {GR_FILL, -5, 100, 3, 120},         {GR_FILL, 630, 470, 900, 900},
      {GR_FILL, -300, -300, -1, -1},   {GR_FILL, 640, 0, 700, 479},        {GR_BORDER, -20, -20, 659, 499},
      {GR_BORDER, 600, 400, 700, 500}, {GR_BORDER, -32768, 10, 32767, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.control << " (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    pc::machine().reset();
    ASSERT_EQ(gr_setvideomode(18), 30);
    Screen expected(size_t(width) * height, 0);
    // The loops stop at the screen edges, but the border test uses the unclipped corners. A side
    // that lies off the screen is therefore not moved to its edge: the frame from (-20,-20) to
    // (659,499) shows nothing at all.
    for (int y = std::max<int>(c.y1, 0); y <= std::min<int>(c.y2, height - 1); ++y)
      for (int x = std::max<int>(c.x1, 0); x <= std::min<int>(c.x2, width - 1); ++x)
        if (c.control == GR_FILL || x == c.x1 || x == c.x2 || y == c.y1 || y == c.y2) set(expected, x, y, 15);
    gr_rectangle(c.control, c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(same_screen(expected, screen()));
    EXPECT_TRUE(nothing_past_screen());
  }
}

using GraphLine = Mode18;

TEST_F(GraphLine, LinesCoverBothEndsOnePixelPerStepCloseToTheIdealLine) {
  struct Case {
    short x0, y0, x1, y1;
  } cases[] = {
      {40, 80, 40, 111},  {40, 111, 45, 101},   {40, 111, 35, 101}, {10, 10, 200, 10},
      {200, 12, 10, 12},  {0, 0, 639, 479},     {639, 0, 0, 479},   {100, 100, 107, 300},
      {5, 300, 600, 297}, {300, 200, 301, 201}, {7, 7, 7, 7},       {320, 240, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")");
    pc::machine().reset();
    ASSERT_EQ(gr_setvideomode(18), 30);
    gr_setcolor(9);
    gr_moveto(c.x0, c.y0);
    gr_lineto(c.x1, c.y1);
    const Screen s = screen();
    auto at = [&](int x, int y) { return s[size_t(y) * width + x]; };
    EXPECT_EQ(at(c.x0, c.y0), 9);
    EXPECT_EQ(at(c.x1, c.y1), 9);

    const int dx = std::abs(c.x1 - c.x0), dy = std::abs(c.y1 - c.y0);
    const bool shallow = dx >= dy;
    int drawn = 0;
    // Counts over the whole screen. Together with one hit per step below, the total leaves no room
    // for a stray pixel beyond the line's ends.
    for (uint8_t v : s) drawn += v == 9;
    // For (100,100)-(107,300), dx is 7 and dy 200, so 201 pixels.
    EXPECT_EQ(drawn, std::max(dx, dy) + 1);
    // Along the major axis every step has exactly one pixel, within half
    // a pixel of the ideal line.
    const int steps = std::max(dx, dy);
    for (int i = 0; i <= steps; ++i) {
      // The single-point case has no steps, and the guard avoids dividing zero by zero.
      const double t = steps ? double(i) / steps : 0.0;
      int hits = 0, minor = 0;
      if (shallow) {
        const int x = c.x0 + (c.x1 > c.x0 ? i : -i);
        for (int y = 0; y < height; ++y)
          if (at(x, y) == 9) ++hits, minor = y;
        // A tie may go either way. On the steep line (40,111)-(45,101), the ideal x at y 110 is
        // 40.5, and both 40 and 41 pass; the 1e-9 only absorbs floating-point error.
        EXPECT_LE(std::abs(minor - (c.y0 + t * (c.y1 - c.y0))), 0.5 + 1e-9) << "x " << x;
      } else {
        const int y = c.y0 + (c.y1 > c.y0 ? i : -i);
        for (int x = 0; x < width; ++x)
          if (at(x, y) == 9) ++hits, minor = x;
        EXPECT_LE(std::abs(minor - (c.x0 + t * (c.x1 - c.x0))), 0.5 + 1e-9) << "y " << y;
      }
      EXPECT_EQ(hits, 1) << "step " << i;
    }
  }
}

TEST_F(GraphLine, ThePenEndsAtThePointSoLinesChain) {
  gr_setcolor(4);
  gr_moveto(10, 10);
  gr_lineto(20, 10);
  gr_lineto(20, 30);
  gr_lineto(10, 10);
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(pixel(x, 10), 4);
  for (int y = 10; y <= 30; ++y) EXPECT_EQ(pixel(20, y), 4);
  EXPECT_EQ(pixel(15, 20), 4);  // on the way back
  // On the line back from (20,30), the ideal x at y 11 is 10.5, halfway between two pixels; this
  // check requires that 11 is not the one drawn.
  EXPECT_EQ(pixel(11, 11), 0);
}

TEST_F(GraphLine, ChangesOnlyTheLinesPixels) {
  // One line stays within a byte column, one is shallow and one steep. Colour 0 has to clear bits
  // in every plane, so code that only sets bits would leave the background showing.
  auto draw = [] {
    gr_setcolor(0);
    gr_moveto(3, 50);
    gr_lineto(3, 60);
    gr_moveto(5, 70);
    gr_lineto(90, 75);
    gr_moveto(200, 10);
    gr_lineto(203, 90);
  };
  // Where the lines go, drawn in colour 0 on colour 15.
  gr_setcolor(15);
  gr_rectangle(GR_FILL, 0, 0, 639, 479);
  draw();
  // The pixels that are now 0 serve as the mask of the lines. The test thus needs no line model of
  // its own: the same pixels, and no others, must change on the busy background.
  const Screen lines = screen();

  const Screen background = pattern(3);
  load(background);
  draw();
  Screen expected = background;
  for (size_t i = 0; i < expected.size(); ++i)
    if (lines[i] == 0) expected[i] = 0;
  EXPECT_TRUE(same_screen(expected, screen()));
}

TEST_F(GraphLine, ClipsAtTheScreenEdges) {
  struct Case {
    short x0, y0, x1, y1;
  } cases[] = {
      {-100, 240, 800, 240}, {320, -50, 320, 600},     {-100, -100, 100, 100},
      {600, 500, 700, 300},  {-1000, -1000, -5, -500}, {630, 470, 660, 490},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")");
    pc::machine().reset();
    // The mode set also puts the colour back to 15, the value the pixel scan below looks for.
    ASSERT_EQ(gr_setvideomode(18), 30);
    gr_moveto(c.x0, c.y0);
    gr_lineto(c.x1, c.y1);
    EXPECT_TRUE(nothing_past_screen());
    // Every drawn pixel is within half a pixel of the ideal line.
    const Screen s = screen();
    // Kept as doubles so that the slopes below are not cut to whole numbers.
    const double lx = c.x1 - c.x0, ly = c.y1 - c.y0;
    const bool shallow = std::abs(lx) >= std::abs(ly);
    int drawn = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (s[size_t(y) * width + x] != 15) continue;
        ++drawn;
        // The distance is measured along the minor axis. The divisor is the longer of the two
        // extents, which is not zero because no case is a single point.
        const double off = shallow ? y - (c.y0 + (x - c.x0) * ly / lx) : x - (c.x0 + (y - c.y0) * lx / ly);
        EXPECT_LE(std::abs(off), 0.5 + 1e-9) << "(" << x << "," << y << ")";
      }
    // The visible stretch is all there: one pixel per visible major step.
    int expected = 0;
    const int steps = static_cast<int>(std::max(std::abs(lx), std::abs(ly)));
    // Walks the unclipped line and counts the rounded points on the screen: (-100,240)-(800,240)
    // has 901 points, of which x 0 to 639 make 640.
    for (int i = 0; i <= steps; ++i) {
      const double t = double(i) / steps;
      const long x = std::lround(c.x0 + t * lx), y = std::lround(c.y0 + t * ly);
      if (x >= 0 && x < width && y >= 0 && y < height) ++expected;
    }
    // The slack is for ties at an edge. On (600,500)-(700,300), the ideal x at y 421 is 639.5,
    // which is on the screen if rounded to 639 and off it if rounded to 640.
    EXPECT_NEAR(drawn, expected, 2);
  }
}

}  // namespace
