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

// Whatever the palette register showed before (the mode's default DAC
// register, one it was moved to, its own after an earlier write), the call
// points it at its own DAC register and gives that the colour: the palette
// register first, then the colour register, both every time.
TEST_F(ColourFixture, SetDacRegisterPointsThePaletteRegisterAtItsOwnDacRegister) {
  struct Case {
    const char* name;
    void (*before)();
    int16_t reg;
    int shown_before;  // the DAC register the palette register showed
    int16_t red, green, blue;
  };
  const Case cases[] = {
      {"as mode 18 leaves it", [] {}, 6, 0x14, 10, 20, 30},
      {"moved elsewhere", [] { point_palette_register(4, 50); }, 4, 50, 1, 2, 3},
      {"written before", [] { set_dac_register(9, 63, 0, 0); }, 9, 9, 0, 63, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_in_mode(18);
    c.before();
    ASSERT_EQ(pc::machine().vga.palette(c.reg), c.shown_before);
    recorder.writes.clear();
    set_dac_register(c.reg, c.red, c.green, c.blue);
    EXPECT_EQ(pc::machine().vga.palette(c.reg), c.reg);
    const pc::Rgb6 colour = pc::machine().vga.colour_of(c.reg);
    EXPECT_EQ(colour.r, c.red);
    EXPECT_EQ(colour.g, c.green);
    EXPECT_EQ(colour.b, c.blue);
    const std::vector<Write> expected{{Write::palette, c.reg, c.reg, 0, 0},
                                      {Write::dac, c.reg, c.red, c.green, c.blue}};
    EXPECT_EQ(recorder.writes, expected);
  }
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
