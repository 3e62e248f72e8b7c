// Saving and putting back screen images: the size the library asks for is
// all it writes, and an image goes back pixel for pixel at any x alignment,
// clipped at the screen edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/video_memory.h"
#include "tests/pc/graph_support.h"

namespace {

using namespace graph_test;

constexpr uint8_t guard = 0xA5;
constexpr size_t guard_bytes = 64;

// A buffer of exactly gr_imagesize bytes followed by guard bytes.
struct ImageBuffer {
  explicit ImageBuffer(long size) : size(size), bytes(size_t(size) + guard_bytes, guard) {}
  void* data() { return bytes.data(); }
  bool guard_intact() const {
    return std::all_of(bytes.begin() + size, bytes.end(), [](uint8_t b) { return b == guard; });
  }
  long size;
  std::vector<uint8_t> bytes;
};

using GraphImage = Mode18;

TEST_F(GraphImage, ImageSizeGrowsWithTheRectangleWhicheverWayItsCornersGo) {
  EXPECT_EQ(gr_imagesize(0, 0, 7, 0), gr_imagesize(7, 0, 0, 0));
  EXPECT_EQ(gr_imagesize(440, 256, 631, 479), gr_imagesize(631, 479, 440, 256));
  EXPECT_LT(gr_imagesize(0, 0, 7, 0), gr_imagesize(0, 0, 8, 0));
  EXPECT_LT(gr_imagesize(0, 0, 7, 0), gr_imagesize(0, 0, 7, 1));
  // Four planes of 24 bytes for each of 224 rows, and a small header.
  const long panel = gr_imagesize(440, 256, 631, 479);
  EXPECT_GE(panel, 4L * 24 * 224);
  EXPECT_LE(panel, 4L * 24 * 224 + 64);
  // The largest rectangle the coordinates allow does not overflow.
  EXPECT_GT(gr_imagesize(-32768, -32768, 32767, 32767), 4L * 8192 * 65536);
}

TEST_F(GraphImage, PutBackRestoresEveryPixelAtAnyAlignment) {
  struct Case {
    short x1, y1, x2, y2;  // saved rectangle
    short to_x, to_y;      // where it goes back
  } cases[] = {
      {440, 256, 631, 479, 440, 256},                        // the command panel's area
      {0, 400, 639, 479, 0, 400},                            // the message window's area
      {0, 272, 271, 383, 0, 272},     {3, 5, 3, 5, 300, 7},  // one pixel
      {13, 20, 14, 40, 101, 60},                             // within one byte column
      {5, 10, 33, 30, 5, 10},         {5, 10, 33, 30, 6, 11},  {1, 2, 80, 60, 200, 100},
      {9, 9, 16, 9, 7, 300},          {17, 3, 7, 1, 400, 401},  // corners reversed
      {0, 0, 639, 479, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2
                                      << ") to (" << c.to_x << "," << c.to_y << ")");
    const Screen source = pattern(c.x1 + 3 * c.to_x);
    load(source);
    ImageBuffer image(gr_imagesize(c.x1, c.y1, c.x2, c.y2));
    gr_getimage(c.x1, c.y1, c.x2, c.y2, image.data());
    EXPECT_TRUE(image.guard_intact());

    // Put it on a different background; only the image's pixels change.
    const Screen background = pattern(99);
    load(background);
    gr_putimage(c.to_x, c.to_y, image.data());
    Screen expected = background;
    const int x1 = std::min(c.x1, c.x2), x2 = std::max(c.x1, c.x2);
    const int y1 = std::min(c.y1, c.y2), y2 = std::max(c.y1, c.y2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        set(expected, c.to_x + x - x1, c.to_y + y - y1, source[size_t(y) * width + x]);
    EXPECT_TRUE(same_screen(expected, screen()));
    EXPECT_TRUE(nothing_past_screen());
  }
}

TEST_F(GraphImage, SaveDrawOverAndRestoreGivesBackTheScreen) {
  const Screen before = pattern(5);
  load(before);
  ImageBuffer image(gr_imagesize(440, 256, 631, 479));
  gr_getimage(440, 256, 631, 479, image.data());
  gr_setcolor(14);
  gr_rectangle(GR_FILL, 440, 265, 630, 470);
  gr_setcolor(0);
  gr_rectangle(GR_FILL, 447, 272, 623, 463);
  gr_settextposition(29, 57);
  gr_outtext("'Q' Quit");
  gr_putimage(440, 256, image.data());
  EXPECT_TRUE(same_screen(before, screen()));
}

TEST_F(GraphImage, PartlyOffScreenImagesAreClippedBothWays) {
  // Saving: pixels off the screen are kept as colour 0, so putting the
  // image back on the screen shows them as 0.
  const Screen source = pattern(21);
  load(source);
  ImageBuffer image(gr_imagesize(-5, -3, 10, 4));
  gr_getimage(-5, -3, 10, 4, image.data());
  EXPECT_TRUE(image.guard_intact());
  load(Screen(size_t(width) * height, 7));
  gr_putimage(100, 100, image.data());
  const Screen s = screen();
  for (int y = -3; y <= 4; ++y)
    for (int x = -5; x <= 10; ++x) {
      const int want = x < 0 || y < 0 ? 0 : source[size_t(y) * width + x];
      EXPECT_EQ(s[size_t(100 + y + 3) * width + 100 + x + 5], want) << x << "," << y;
    }

  // Putting: only the part that lands on the screen is drawn.
  struct Put {
    short x, y;
  } puts[] = {{-7, 10}, {630, 20}, {300, 475}, {-3, -2}, {636, 477}, {-100, 0}, {700, 10}, {0, 600}};
  ImageBuffer block(gr_imagesize(20, 30, 39, 45));
  load(source);
  gr_getimage(20, 30, 39, 45, block.data());
  for (const Put& p : puts) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    const Screen background = pattern(p.x + 1000);
    load(background);
    gr_putimage(p.x, p.y, block.data());
    Screen expected = background;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) set(expected, p.x + x, p.y + y, source[size_t(30 + y) * width + 20 + x]);
    EXPECT_TRUE(same_screen(expected, screen()));
    EXPECT_TRUE(nothing_past_screen());
  }
}

TEST_F(GraphImage, AnImageOfAnotherKindOfModeIsNotPutBack) {
  ASSERT_EQ(gr_setvideomode(0x13), 12);
  std::vector<uint8_t> linear(size_t(gr_imagesize(0, 0, 15, 15)));
  gr_getimage(0, 0, 15, 15, linear.data());
  ASSERT_EQ(gr_setvideomode(18), 30);
  const Screen before = pattern(8);
  load(before);
  gr_putimage(0, 0, linear.data());
  EXPECT_TRUE(same_screen(before, screen()));
}

TEST(GraphImageLinear, RoundTripInThe256ColourMode) {
  pc::machine().reset();
  ASSERT_EQ(gr_setvideomode(0x13), 12);
  VideoSegment memory = video_segment();
  for (int o = 0; o < 320 * 200; ++o)
    memory[static_cast<uint16_t>(o)] = static_cast<uint8_t>(o * 7 + o / 320);
  std::vector<uint8_t> image(size_t(gr_imagesize(3, 4, 50, 60)));
  gr_getimage(3, 4, 50, 60, image.data());
  memory.fill(0, 0, 320 * 200);
  gr_putimage(101, 7, image.data());
  for (int y = 4; y <= 60; ++y)
    for (int x = 3; x <= 50; ++x)
      ASSERT_EQ(static_cast<uint8_t>(memory[static_cast<uint16_t>((y + 3) * 320 + x + 98)]),
                static_cast<uint8_t>((y * 320 + x) * 7 + y))
          << x << "," << y;
}

}  // namespace
