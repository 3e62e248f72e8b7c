// The HLS palette routine: single colours at the ramp ends and between, runs
// of registers, the order of the result codes, and refused registers.
#include "colour/hlsdac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "colour_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/video_bios.h"

namespace {

using colour_test::ColourFixture;
using colour_test::ColourState;
using colour_test::Write;

// Checks hlsdac() against exact colours and result codes, on the machine that ColourFixture resets
// and puts into mode 18 before each test. A call is judged two ways: the fixture's recorder holds
// the palette and DAC writes in order, and the VGA is read back for the colours left at the end.
// Accepted calls cover single colours and runs of registers; refused calls must return their code
// and leave both the list of writes and the colour state as they were.
struct Rgb {
  int r, g, b;
};

Write dac_write(int reg, Rgb c) { return {Write::dac, reg, c.r, c.g, c.b}; }

// Looks at the colour left in the end, so of several writes to one register only the last one
// counts.
void expect_register(int reg, Rgb c) {
  const pc::Rgb6 got = pc::machine().vga.colour_of(reg);
  EXPECT_EQ(got.r, c.r) << "red of register " << reg;
  EXPECT_EQ(got.g, c.g) << "green of register " << reg;
  EXPECT_EQ(got.b, c.b) << "blue of register " << reg;
}

// ---------------------------------------------------------------------------
// One register: the rounding points decide the ramp ends (63 at hue 0, but
// 62 at hue 1 and for red at 1/2).

struct SingleCase {
  float lightness, hue, saturation;
  Rgb expected;
};

// Fractions are cut off, not rounded. For lightness 0.25, hue 0.6 and saturation 0.8 the full
// component is 63 * 0.25 = 15.75, the least one 15.75 * 0.2 = 3.15, and green, 0.4 of the way up
// between them, 8.19: hence 15, 8, 3. Lightness 0 is black whatever the hue and saturation.
const SingleCase single_cases[] = {
    {1.0f, 0.0f, 1.0f, {0, 0, 63}},        {1.0f, 1.0f / 6.0f, 1.0f, {0, 63, 63}},
    {1.0f, 1.0f / 3.0f, 1.0f, {0, 63, 0}}, {1.0f, 0.5f, 1.0f, {62, 63, 0}},
    {1.0f, 2.0f / 3.0f, 1.0f, {62, 0, 0}}, {1.0f, 5.0f / 6.0f, 1.0f, {62, 0, 62}},
    {1.0f, 1.0f, 1.0f, {0, 0, 62}},        {1.0f, 0.25f, 1.0f, {0, 63, 31}},
    {1.0f, 0.75f, 1.0f, {62, 0, 31}},      {1.0f, 0.1f, 1.0f, {0, 37, 63}},
    {1.0f, 0.9f, 1.0f, {37, 0, 62}},       {1.0f, 0.0f, 0.0f, {62, 63, 63}},
    {0.5f, 0.0f, 0.0f, {31, 31, 31}},      {1.0f, 0.0f, 0.5f, {31, 31, 63}},
    {0.5f, 0.25f, 0.5f, {15, 31, 23}},     {0.25f, 0.6f, 0.8f, {15, 8, 3}},
    {0.0f, 0.0f, 0.0f, {0, 0, 0}},         {0.0f, 0.37f, 1.0f, {0, 0, 0}},
    {0.0f, 1.0f, 0.3f, {0, 0, 0}},
};

class SingleRegister : public ColourFixture, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleRegister, GivesTheExactComponents) {
  const SingleCase& c = GetParam();
  ASSERT_EQ(hlsdac(c.lightness, c.hue, c.hue, c.saturation, 1, 1, 1), 0);
  expect_register(1, c.expected);
  // Exactly one palette write (register 1 to DAC 1) and one DAC write.
  const std::vector<Write> expected{{Write::palette, 1, 1, 0, 0}, dac_write(1, c.expected)};
  // The lists must match in order and length: the palette write comes before the DAC write, and an
  // extra write fails even if it leaves the colour unchanged.
  EXPECT_EQ(recorder.writes, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SingleRegister, ::testing::ValuesIn(single_cases),
                         [](const ::testing::TestParamInfo<SingleCase>& info) {
                           // The name is made from the three inputs alone and must be unique
                           // within the suite, so two rows must not share lightness, hue and
                           // saturation.
                           const SingleCase& c = info.param;
                           return "light_" + support::number_name(c.lightness) + "_hue_" +
                                  support::number_name(c.hue) + "_sat_" + support::number_name(c.saturation);
                         });

// ---------------------------------------------------------------------------
// Runs of registers.

TEST_F(ColourFixture, DefaultPaletteRunWritesFourteenColoursInOrder) {
  // Fourteen colours span 13 hue steps of about 0.0715. Components run from 15.75 to 31.5, so the
  // second colour's green is 15.75 + 15.75 * 6 * 0.0715 = 22.5, cut to 22.
  ASSERT_EQ(hlsdac(0.5f, 0.0f, 0.929f, 0.5f, 14, 1, 1), 0);
  const Rgb colours[14] = {{15, 15, 31}, {15, 22, 31}, {15, 29, 31}, {15, 31, 26}, {15, 31, 20},
                           {18, 31, 15}, {24, 31, 15}, {31, 31, 15}, {31, 24, 15}, {31, 17, 15},
                           {31, 15, 20}, {31, 15, 27}, {29, 15, 31}, {22, 15, 31}};
  std::vector<Write> expected;
  for (int i = 0; i < 14; ++i) expected.push_back(dac_write(1 + i, colours[i]));
  EXPECT_EQ(recorder.dac_writes(), expected);
  for (int i = 0; i < 14; ++i) expect_register(1 + i, colours[i]);
}

TEST_F(ColourFixture, RunWithStepSevenHitsRegistersZeroSevenFourteen) {
  ASSERT_EQ(hlsdac(1.0f, 0.0f, 1.0f, 1.0f, 3, 0, 7), 0);
  const std::vector<Write> expected{dac_write(0, {0, 0, 63}), dac_write(7, {62, 63, 0}),
                                    dac_write(14, {0, 0, 62})};
  EXPECT_EQ(recorder.dac_writes(), expected);
}

TEST_F(ColourFixture, RunOverAllSixteenRegisters) {
  ASSERT_EQ(hlsdac(1.0f, 0.0f, 1.0f, 1.0f, 16, 0, 1), 0);
  const std::vector<Write> writes = recorder.dac_writes();
  ASSERT_EQ(writes.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(writes[i].reg, i);
  // Hues rise by 1/15 per register, so register 5 gets 1/3 (green), 10 gets 2/3 (red) and 15 gets
  // 1 (blue again).
  expect_register(0, {0, 0, 63});
  expect_register(5, {0, 63, 0});
  expect_register(10, {62, 0, 0});
  expect_register(15, {0, 0, 62});
}

TEST_F(ColourFixture, StepZeroWritesOneRegisterRepeatedlyEndingWithTheLastHue) {
  // The four hues are 0.2, 1/3, 7/15 and 0.6, all sent to register 3. At 0.6 green has 0.4 of the
  // full component, 25.2, hence 25.
  ASSERT_EQ(hlsdac(1.0f, 0.2f, 0.6f, 1.0f, 4, 3, 0), 0);
  const std::vector<Write> writes = recorder.dac_writes();
  ASSERT_EQ(writes.size(), 4u);
  for (const Write& w : writes) EXPECT_EQ(w.reg, 3);
  expect_register(3, {62, 25, 0});
}

// The complementary hue is chosen from the hue before it is rounded: 0.1 +
// 0.4 lies just above 0.5 and rounds to 0.5, so its complement is 0.0 (blue
// 63 in a grey), while a hue of exactly 0.5 has the complement 1.0 (blue 62).
TEST_F(ColourFixture, ComplementFollowsTheUnroundedHue) {
  // With count 2 the second colour, in register 2, gets the hue 0.1 + 0.4. The next call puts the
  // plain 0.5 into register 3, outside this run, so both results remain to be compared.
  ASSERT_EQ(hlsdac(1.0f, 0.1f, 0.5f, 0.0f, 2, 1, 1), 0);
  ASSERT_EQ(hlsdac(1.0f, 0.5f, 0.5f, 0.0f, 1, 3, 1), 0);
  expect_register(2, {62, 63, 63});
  expect_register(3, {62, 63, 62});
}

TEST_F(ColourFixture, CountOneIgnoresTheLastHueApartFromItsTests) {
  // A run of one has no hue step, as count - 1 is 0. The last hue must still be valid:
  // refused_cases has rows of count 1 with codes 4 and 5.
  ASSERT_EQ(hlsdac(1.0f, 0.0f, 0.7f, 1.0f, 1, 2, 5), 0);
  EXPECT_EQ(recorder.dac_writes(), (std::vector<Write>{dac_write(2, {0, 0, 63})}));
}

TEST_F(ColourFixture, LastRegisterFifteenIsAccepted) {
  // The last register is first + (count - 1) * step: 15 + 0 * 1 here and 1 + 1 * 14 in the next
  // call.
  EXPECT_EQ(hlsdac(1.0f, 0.0f, 0.0f, 1.0f, 1, 15, 1), 0);
  EXPECT_EQ(hlsdac(1.0f, 0.0f, 1.0f, 1.0f, 2, 1, 14), 0);
  EXPECT_EQ(recorder.dac_writes().size(), 3u);
}

// ---------------------------------------------------------------------------
// Refused calls: the first failed test gives the code, and nothing at all
// reaches the hardware.

struct RefusedCase {
  const char* what;
  int mode;
  float lightness, hue_first, hue_last, saturation;
  int16_t count, first_register, register_step;
  int16_t code;
};

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
const float above_one = std::nextafter(1.0f, 2.0f);  // 1.0000001
// The negative number nearest to zero, which a lower bound tested with a tolerance would let
// through. It needs subnormals kept: flushed to zero, it would count as a valid 0.
const float below_zero = -std::numeric_limits<float>::denorm_min();

// Rows with several bad arguments pin the order of the tests, which is that of the codes 1 to 9.
// In the wrap rows the last register turns negative in 16 bits: 32760 + 15 * 15 = 32985 becomes
// -32551, which an upper bound alone would accept. The run from -30 by 3 ends at -30 + 15 * 3 =
// 15, a valid register, and must be refused for its first one.
const RefusedCase refused_cases[] = {
    // Mode first: every argument test comes after it.
    {"text mode, good arguments", 3, 0.5f, 0.1f, 0.2f, 0.5f, 1, 1, 1, 1},
    {"text mode, every argument bad", 3, 2.0f, -1.0f, 3.0f, 7.0f, 0, 99, -1, 1},
    {"mode 19, bad count", 19, 0.5f, 0.1f, 0.2f, 0.5f, 0, 1, 1, 1},
    {"mode 17", 17, 0.5f, 0.1f, 0.2f, 0.5f, 1, 1, 1, 1},
    // Each code on its own.
    {"lightness just above 1", 18, above_one, 0.1f, 0.2f, 0.5f, 1, 1, 1, 2},
    {"lightness below 0", 18, below_zero, 0.1f, 0.2f, 0.5f, 1, 1, 1, 2},
    {"first hue above 1", 18, 0.5f, above_one, above_one, 0.5f, 1, 1, 1, 3},
    {"first hue below 0", 18, 0.5f, -0.1f, 0.2f, 0.5f, 1, 1, 1, 3},
    {"last hue above 1", 18, 0.5f, 0.1f, 1.5f, 0.5f, 1, 1, 1, 4},
    {"last hue below 0", 18, 0.5f, 0.1f, -0.2f, 0.5f, 1, 1, 1, 4},
    {"last hue below first", 18, 0.5f, 0.6f, 0.5f, 0.5f, 1, 1, 1, 5},
    {"count 0", 18, 0.5f, 0.1f, 0.2f, 0.5f, 0, 1, 1, 6},
    {"count 17", 18, 0.5f, 0.1f, 0.2f, 0.5f, 17, 0, 0, 6},
    {"count negative", 18, 0.5f, 0.1f, 0.2f, 0.5f, -3, 1, 1, 6},
    {"step -1", 18, 0.5f, 0.1f, 0.2f, 0.5f, 2, 1, -1, 7},
    {"step 16", 18, 0.5f, 0.1f, 0.2f, 0.5f, 1, 1, 16, 7},
    {"last register 16", 18, 0.5f, 0.1f, 0.2f, 0.5f, 2, 15, 1, 8},
    {"last register 16 by a long step", 18, 0.5f, 0.1f, 0.2f, 0.5f, 3, 0, 8, 8},
    {"saturation above 1", 18, 0.5f, 0.1f, 0.2f, above_one, 1, 1, 1, 9},
    {"saturation below 0", 18, 0.5f, 0.1f, 0.2f, -0.5f, 1, 1, 1, 9},
    // Order between the argument tests.
    {"bad saturation and bad count", 18, 0.5f, 0.1f, 0.2f, 2.0f, 17, 1, 1, 6},
    {"bad lightness and bad hues", 18, -1.0f, 2.0f, -2.0f, 0.5f, 1, 1, 1, 2},
    {"bad first hue and last below first", 18, 0.5f, 1.5f, 0.5f, 0.5f, 1, 1, 1, 3},
    {"last below first and bad count", 18, 0.5f, 0.6f, 0.5f, 0.5f, 0, 1, 1, 5},
    {"bad count and bad step", 18, 0.5f, 0.1f, 0.2f, 0.5f, 0, 1, -1, 6},
    {"bad step and last register too high", 18, 0.5f, 0.1f, 0.2f, 0.5f, 2, 15, 20, 7},
    {"last register too high and bad saturation", 18, 0.5f, 0.1f, 0.2f, 9.0f, 2, 15, 1, 8},
    // Registers that do not exist are never written.
    {"negative first register, count 1", 18, 0.5f, 0.1f, 0.2f, 0.5f, 1, -5, 1, 8},
    {"negative first register, run ending at 0", 18, 0.5f, 0.1f, 0.2f, 0.5f, 2, -1, 1, 8},
    {"negative first register, run ending at 15", 18, 0.5f, 0.1f, 0.2f, 0.5f, 16, -30, 3, 8},
    {"most negative first register", 18, 0.5f, 0.1f, 0.2f, 0.5f, 1, -32768, 0, 8},
    {"16-bit sum wraps to -32768", 18, 0.5f, 0.1f, 0.2f, 0.5f, 2, 32767, 1, 8},
    {"16-bit sum wraps far", 18, 0.5f, 0.1f, 0.2f, 0.5f, 16, 32760, 15, 8},
    // Not-a-number lies in no range.
    {"NaN lightness", 18, nan_value, 0.1f, 0.2f, 0.5f, 1, 1, 1, 2},
    {"NaN first hue", 18, 0.5f, nan_value, 0.2f, 0.5f, 1, 1, 1, 3},
    {"NaN last hue", 18, 0.5f, 0.1f, nan_value, 0.5f, 1, 1, 1, 4},
    {"NaN saturation", 18, 0.5f, 0.1f, 0.2f, nan_value, 1, 1, 1, 9},
    {"infinite lightness", 18, infinity, 0.1f, 0.2f, 0.5f, 1, 1, 1, 2},
    {"negative infinite saturation", 18, 0.5f, 0.1f, 0.2f, -infinity, 1, 1, 1, 9},
};

class Refused : public ColourFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, GivesTheCodeAndWritesNothing) {
  const RefusedCase& c = GetParam();
  start_in_mode(c.mode);
  // Registers with colours of their own, so that a stray write shows.
  for (int r = 0; r < 16; ++r) support::set_dac(r, r, 63 - r, 2 * r);
  recorder.writes.clear();
  const ColourState before = ColourState::take();

  EXPECT_EQ(
      hlsdac(c.lightness, c.hue_first, c.hue_last, c.saturation, c.count, c.first_register, c.register_step),
      c.code)
      << c.what;
  // A write of the value already there shows only in this list; a change that went unreported
  // would show only in the state compared next.
  EXPECT_TRUE(recorder.writes.empty()) << c.what;
  EXPECT_TRUE(ColourState::take() == before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, Refused, ::testing::ValuesIn(refused_cases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return support::case_name(info.param.what);
                         });

TEST_F(ColourFixture, BoundsZeroAndOneAreAccepted) {
  EXPECT_EQ(hlsdac(0.0f, 0.0f, 1.0f, 0.0f, 16, 0, 1), 0);
  EXPECT_EQ(hlsdac(1.0f, 1.0f, 1.0f, 1.0f, 1, 0, 15), 0);
  // Equal first and last hues are allowed for a run too: only a last hue below the first gives
  // code 5.
  EXPECT_EQ(hlsdac(1.0f, 0.0f, 0.0f, 1.0f, 16, 0, 1), 0);
}

}  // namespace
