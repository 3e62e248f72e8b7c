// The colour routine's two BIOS operations: the mode check and the write of
// one palette register with its DAC colour.
#include "colour/palette_access.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/video_bios.h"

namespace {

using colour_test::ColourFixture;
using colour_test::ColourState;
using colour_test::Write;

struct ModeCase {
  int mode;
  int16_t expected;
};

class ModeCheck : public ColourFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeCheck, IsTheModeMinusEighteen) {
  start_in_mode(GetParam().mode);
  EXPECT_EQ(check_graphics_mode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeCheck,
                         ::testing::Values(ModeCase{18, 0}, ModeCase{3, -15}, ModeCase{19, 1},
                                           // The mode byte is unsigned: mode 18 set with
                                           // the keep-memory bit reads 92h.
                                           ModeCase{0x92, 0x92 - 18}, ModeCase{0x83, 0x83 - 18}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return "mode_" + support::hex(static_cast<unsigned>(info.param.mode));
                         });

using support::point_palette_register;

TEST_F(ColourFixture, SetDacRegisterPointsThePaletteRegisterAtItsOwnDacRegister) {
  // In mode 18, palette register 6 starts out showing DAC register 20.
  ASSERT_EQ(pc::machine().vga.palette(6), 0x14);
  set_dac_register(6, 10, 20, 30);
  EXPECT_EQ(pc::machine().vga.palette(6), 6);
  const pc::Rgb6 c = pc::machine().vga.colour_of(6);
  EXPECT_EQ(c.r, 10);
  EXPECT_EQ(c.g, 20);
  EXPECT_EQ(c.b, 30);
  // The palette register first, then the colour register.
  const std::vector<Write> expected{{Write::palette, 6, 6, 0, 0}, {Write::dac, 6, 10, 20, 30}};
  EXPECT_EQ(recorder.writes, expected);
}

TEST_F(ColourFixture, SetDacRegisterRepointsARegisterMovedElsewhere) {
  point_palette_register(4, 50);
  recorder.writes.clear();
  set_dac_register(4, 1, 2, 3);
  EXPECT_EQ(pc::machine().vga.palette(4), 4);
  const pc::Rgb6 c = pc::machine().vga.colour_of(4);
  EXPECT_EQ(c.r, 1);
  EXPECT_EQ(c.g, 2);
  EXPECT_EQ(c.b, 3);
  EXPECT_EQ(recorder.writes.size(), 2u);
}

// Register and components travel as 16-bit values of which only the low
// byte reaches the BIOS.
TEST_F(ColourFixture, SetDacRegisterPassesOnlyTheLowBytes) {
  struct Case {
    int16_t reg, red, green, blue;
    int want_reg, want_red, want_green, want_blue;
  };
  const Case cases[] = {
      {0x0105, 0x0120, 0x7F07, 0x1003, 5, 0x20, 0x07, 0x03},
      {static_cast<int16_t>(0xFF0C), static_cast<int16_t>(0xFF3F), 0x0200, 0x0111, 12, 63, 0, 17},
  };
  for (const Case& c : cases) {
    start_in_mode(18);
    set_dac_register(c.reg, c.red, c.green, c.blue);
    const std::vector<Write> expected{{Write::palette, c.want_reg, c.want_reg, 0, 0},
                                      {Write::dac, c.want_reg, c.want_red, c.want_green, c.want_blue}};
    EXPECT_EQ(recorder.writes, expected) << "register " << c.reg;
  }
}

TEST_F(ColourFixture, SecondWriteOfARegisterWins) {
  set_dac_register(9, 63, 0, 0);
  set_dac_register(9, 0, 63, 7);
  const pc::Rgb6 c = pc::machine().vga.colour_of(9);
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 63);
  EXPECT_EQ(c.b, 7);
  // Both calls are made every time, also when nothing changes.
  EXPECT_EQ(recorder.writes.size(), 4u);
}

TEST_F(ColourFixture, UntouchedRegistersKeepTheModeDefaults) {
  const ColourState defaults = ColourState::take();
  set_dac_register(3, 5, 6, 7);
  ColourState after = ColourState::take();
  EXPECT_EQ(after.palette[3], 3);
  EXPECT_EQ(after.dac[3].r, 5);
  EXPECT_EQ(after.dac[3].g, 6);
  EXPECT_EQ(after.dac[3].b, 7);
  // Put back what register 3 had; everything else must never have moved.
  after.palette[3] = defaults.palette[3];
  after.dac[3] = defaults.dac[3];
  EXPECT_TRUE(after == defaults);
}

}  // namespace
