// The picture's place in the window: whole scale factors for the window's
// first size, the picture filling the window's limiting side, how it is
// scaled there, and window pixels mapped to picture pixels and back.
#include <gtest/gtest.h>

#include <string>

#include "host/window_layout.h"

namespace host {
// Readable failures: the rectangle, not its bytes.
void PrintTo(const ViewRect& v, std::ostream* os) {
  *os << v.width << "x" << v.height << " at " << v.x << "," << v.y;
}
}  // namespace host

namespace {

struct ScaleCase {
  int area_w, area_h, expected;
};

TEST(WindowLayout, WholeScaleIsTheLargestThatFits) {
  const ScaleCase cases[] = {
      {1024, 768, 1},  {1280, 960, 2},  {1279, 960, 1}, {1920, 1080, 2},
      {2560, 1440, 3}, {3840, 2160, 4}, {600, 400, 1},  // never below 1
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area_w << "x" << c.area_h);
    EXPECT_EQ(host::whole_scale(640, 480, c.area_w, c.area_h), c.expected);
  }
}

struct PlanCase {
  const char* name;
  int picture_w, picture_h, window_w, window_h;
  host::ScalePlan expected;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
  *os << c.picture_w << "x" << c.picture_h << " in " << c.window_w << "x" << c.window_h;
}

class ScalePlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(ScalePlanTable, FillsTheLimitingSideSharply) {
  const PlanCase& c = GetParam();
  const host::ScalePlan plan = host::scale_plan(c.picture_w, c.picture_h, c.window_w, c.window_h);
  EXPECT_EQ(plan.view, c.expected.view);
  EXPECT_EQ(plan.whole_factor, c.expected.whole_factor);
  EXPECT_EQ(plan.smooth, c.expected.smooth);
  // Square pixels are drawn at one factor; 350 lines at their own.
  EXPECT_EQ(plan.whole_factor_down,
            c.picture_h == 350 ? c.expected.whole_factor_down : c.expected.whole_factor);
  EXPECT_EQ(host::letterbox(c.picture_w, c.picture_h, c.window_w, c.window_h), c.expected.view);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScalePlanTable,
    testing::Values(
        // Whole factors: whole pixels, nothing smoothed.
        PlanCase{"exact_1x", 640, 480, 640, 480, {{0, 0, 640, 480}, 1, false}},
        PlanCase{"exact_2x", 640, 480, 1280, 960, {{0, 0, 1280, 960}, 2, false}},
        PlanCase{"wider_window_1x", 640, 480, 1000, 480, {{180, 0, 640, 480}, 1, false}},
        PlanCase{"taller_window_1x", 640, 480, 640, 700, {{0, 110, 640, 480}, 1, false}},
        PlanCase{"text_screen_in_4_by_3_2x", 640, 400, 1280, 960, {{0, 80, 1280, 800}, 2, false}},
        // Between whole factors: the window's shorter side is filled, via
        // whole pixels at the next factor and one smooth step down.
        PlanCase{"full_hd", 640, 480, 1920, 1080, {{240, 0, 1440, 1080}, 3, true}},
        PlanCase{"between_1x_and_2x", 640, 480, 1000, 700, {{33, 0, 933, 700}, 2, true}},
        PlanCase{"text_screen_full_hd", 640, 400, 1920, 1080, {{96, 0, 1728, 1080}, 3, true}},
        PlanCase{"mode_13h_in_640x480", 320, 200, 640, 480, {{0, 40, 640, 400}, 2, false}},
        // 350 lines fill the height that 480 fill, as on a monitor: whole
        // pixels across where the width is a whole factor, and down at the
        // next factor, then smoothed to the view.
        PlanCase{"mode_10h_in_640x480", 640, 350, 640, 480, {{0, 0, 640, 480}, 1, true, 2}},
        PlanCase{"mode_10h_2x", 640, 350, 1280, 960, {{0, 0, 1280, 960}, 2, true, 3}},
        PlanCase{"mode_10h_full_hd", 640, 350, 1920, 1080, {{240, 0, 1440, 1080}, 3, true, 4}},
        // Below the picture's size: drawn at 1x, smoothed down, aspect kept.
        PlanCase{"half_size", 640, 480, 320, 480, {{0, 120, 320, 240}, 1, true}},
        PlanCase{"tiny", 640, 480, 200, 100, {{33, 0, 133, 100}, 1, true}},
        PlanCase{"one_pixel", 640, 480, 1, 1, {{0, 0, 1, 1}, 1, true}},
        PlanCase{"no_window", 640, 480, 0, 0, {{0, 0, 0, 0}, 1, false}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(WindowLayout, WindowPointAndPicturePointAgree) {
  struct View {
    int pw, ph;
    host::ViewRect view;
  };
  const View views[] = {{640, 480, {0, 0, 640, 480}},     {640, 480, {320, 60, 1280, 960}},
                        {640, 480, {240, 0, 1440, 1080}}, {640, 400, {96, 0, 1728, 1080}},
                        {640, 350, {0, 0, 640, 480}},     {640, 350, {240, 0, 1440, 1080}},
                        {640, 480, {33, 0, 933, 700}}};
  const int points[][2] = {{0, 0}, {40, 175}, {639, 349}};
  for (const View& v : views) {
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message()
                   << v.view.width << "x" << v.view.height << " at " << p[0] << "," << p[1]);
      int wx = 0, wy = 0, px = -1, py = -1;
      host::window_point(v.view, v.pw, v.ph, p[0], p[1], wx, wy);
      ASSERT_TRUE(host::picture_point(v.view, v.pw, v.ph, wx, wy, px, py));
      EXPECT_EQ(px, p[0]);
      EXPECT_EQ(py, p[1]);
    }
  }
  // The borders show no picture.
  int px = 0, py = 0;
  const host::ViewRect boxed{320, 60, 1280, 960};
  EXPECT_FALSE(host::picture_point(boxed, 640, 480, 319, 500, px, py));
  EXPECT_FALSE(host::picture_point(boxed, 640, 480, 1600, 500, px, py));
  EXPECT_FALSE(host::picture_point(boxed, 640, 480, 700, 59, px, py));
  EXPECT_FALSE(host::picture_point(boxed, 640, 480, 700, 1020, px, py));
  EXPECT_TRUE(host::picture_point(boxed, 640, 480, 1599, 1019, px, py));
  EXPECT_EQ(px, 639);
  EXPECT_EQ(py, 479);
}

}  // namespace
