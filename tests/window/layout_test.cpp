// The picture's place in the window: whole scale factors, letterboxing and
// the window pixel of a picture pixel.
#include <gtest/gtest.h>

#include "host/window_layout.h"

namespace {

struct ScaleCase {
  int area_w, area_h, expected;
};

TEST(WindowLayout, WholeScaleIsTheLargestThatFits) {
  const ScaleCase cases[] = {
      {1024, 768, 1}, {1280, 960, 2}, {1279, 960, 1}, {1920, 1080, 2},
      {2560, 1440, 3}, {3840, 2160, 4}, {600, 400, 1},  // never below 1
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area_w << "x" << c.area_h);
    EXPECT_EQ(host::whole_scale(640, 480, c.area_w, c.area_h), c.expected);
  }
}

struct BoxCase {
  int window_w, window_h;
  host::ViewRect expected;
};

TEST(WindowLayout, LetterboxCentresTheScaledPicture) {
  const BoxCase cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},  // full screen at 2x
      {1000, 480, {180, 0, 640, 480}},     // wider: borders left and right
      {640, 700, {0, 110, 640, 480}},      // taller: borders above and below
      {320, 480, {0, 120, 320, 240}},      // smaller: shrunk, aspect kept
      {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window_w << "x" << c.window_h);
    EXPECT_EQ(host::letterbox(640, 480, c.window_w, c.window_h), c.expected);
  }
}

TEST(WindowLayout, WindowPointIsInsideTheScaledPixel) {
  // Whole factors only: a shrunk picture shares window pixels.
  const host::ViewRect views[] = {{0, 0, 640, 480}, {320, 60, 1280, 960}, {10, 0, 1920, 1440}};
  const int points[][2] = {{0, 0}, {40, 175}, {639, 479}};
  for (const host::ViewRect& v : views) {
    for (const auto& p : points) {
      int wx = 0, wy = 0;
      host::window_point(v, 640, 480, p[0], p[1], wx, wy);
      // Mapping back lands on the same picture pixel.
      EXPECT_EQ((wx - v.x) * 640 / v.width, p[0]);
      EXPECT_EQ((wy - v.y) * 480 / v.height, p[1]);
    }
  }
}

}  // namespace
