// The inversion from 6-bit VGA colours to five-decimal hue, lightness and
// saturation: every colour that some five-decimal values give is found, and
// what is found gives the colour through hlsdac and survives the library
// file's text.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "apps/tinta_palette/inversion.h"
#include "palfile/register_line.h"

using namespace tinta_palette;

namespace {

bool out_of_reach(const Rgb6& c) { return why_out_of_reach(c) != nullptr; }

struct Inversion : ::testing::Test {
  void SetUp() override { start_pc(); }
  // What TINTA shows after loading `v` as they are saved: written as a
  // register line, read back, through hlsdac.
  Rgb6 loaded(const GridHls& v) {
    const RegisterHls hls = {grid_value(v.hue), grid_value(v.lightness), grid_value(v.saturation)};
    char line[64];
    FILE* out = fmemopen(line, sizeof line, "w");
    write_register_line(out, 5, hls);
    std::fclose(out);
    int16_t reg;
    RegisterHls back;
    EXPECT_EQ(parse_register_line(line, &reg, &back.hue, &back.lightness, &back.saturation), 0);
    EXPECT_EQ(back.hue, hls.hue);
    EXPECT_EQ(back.lightness, hls.lightness);
    EXPECT_EQ(back.saturation, hls.saturation);
    Rgb6 shown;
    EXPECT_EQ(run_hlsdac(reg, back.lightness, back.hue, back.saturation, &shown), 0);
    return shown;
  }
  Inverter inverter;
};

std::string text_of(const Rgb6& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

std::vector<Rgb6> well_known_colours() {
  std::vector<Rgb6> colours = {
      // The sixteen EGA default colours as 6-bit DAC values.
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  };
  for (uint8_t v = 0; v < 64; ++v) colours.push_back({v, v, v});  // the grey ramp
  // The pure hues and their mixes at several lightnesses.
  for (uint8_t v : {1, 16, 31, 32, 47, 62, 63}) {
    colours.insert(colours.end(), {{v, 0, 0}, {0, v, 0}, {0, 0, v}, {v, v, 0}, {0, v, v}, {v, 0, v}});
  }
  std::mt19937 random(12345);
  for (int i = 0; i < 400; ++i) {
    colours.push_back({static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
                       static_cast<uint8_t>(random() % 64)});
  }
  return colours;
}

TEST_F(Inversion, WellKnownColoursComeBackExactlyOrAsTheNearest) {
  for (const Rgb6& c : well_known_colours()) {
    SCOPED_TRACE(text_of(c));
    GridHls v;
    const Rgb6 got = inverter.nearest(c, v);
    EXPECT_TRUE(same_colour(loaded(v), got));
    if (!out_of_reach(c)) {
      EXPECT_TRUE(same_colour(got, c)) << text_of(got);
      continue;
    }
    // Out of reach: the nearest one that is not, one step away in each
    // component at most.
    EXPECT_FALSE(out_of_reach(got)) << text_of(got);
    const int d2 =
        (got.r - c.r) * (got.r - c.r) + (got.g - c.g) * (got.g - c.g) + (got.b - c.b) * (got.b - c.b);
    for (int dr = -1; dr <= 1; ++dr)
      for (int dg = -1; dg <= 1; ++dg)
        for (int db = -1; db <= 1; ++db) {
          const int r = c.r + dr, g = c.g + dg, b = c.b + db;
          if (r < 0 || g < 0 || b < 0 || r > 63 || g > 63 || b > 63) continue;
          const Rgb6 other{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
          if (!out_of_reach(other)) {
            EXPECT_LE(d2, dr * dr + dg * dg + db * db) << text_of(other);
          }
        }
  }
}

TEST_F(Inversion, EveryColourOutsideTheRoundingGapsIsFound) {
  int found = 0, wrong = 0, missed = 0, unexpected = 0;
  for (int i = 0; i < 64 * 64 * 64; ++i) {
    const Rgb6 c{static_cast<uint8_t>(i >> 12), static_cast<uint8_t>((i >> 6) & 63),
                 static_cast<uint8_t>(i & 63)};
    GridHls v;
    if (inverter.invert(c, v)) {
      ++found;
      Rgb6 shown;
      run_hlsdac(1, grid_value(v.lightness), grid_value(v.hue), grid_value(v.saturation), &shown);
      if (!same_colour(shown, c)) ++wrong;
      if (out_of_reach(c)) ++unexpected;
    } else if (!out_of_reach(c)) {
      ++missed;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(missed, 0);
  EXPECT_EQ(unexpected, 0);
  EXPECT_EQ(found, 256033);  // 262,144 less 4,096 + 1,953 + 62
}

TEST(GridValue, IsTheFloatTheLoadReadsFromTheFiveDecimals) {
  for (int32_t k : {0, 1, 7146, 33333, 50000, 66667, 99999, 100000}) {
    char text[16];
    std::snprintf(text, sizeof text, "%7.5f", k / 100000.0);
    float loaded = 0;
    ASSERT_GT(read_decimal(text, &loaded), 0);
    EXPECT_EQ(grid_value(k), loaded) << text;
  }
}

}  // namespace
