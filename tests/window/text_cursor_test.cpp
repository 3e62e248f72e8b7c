// The text cursor's shape on the 16-line cell and its blink.
#include <gtest/gtest.h>

#include <string>

#include "host/text_cursor.h"

namespace {

struct ShapeCase {
  const char* name;
  uint16_t shape;  // CH start, CL end
  host::CursorLines expected;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << std::hex << c.shape; }

class CursorShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(CursorShape, CoversTheLinesOfTheCell) {
  const ShapeCase& c = GetParam();
  const host::CursorLines got = host::cursor_lines(c.shape);
  EXPECT_EQ(got.visible, c.expected.visible);
  if (c.expected.visible) {
    EXPECT_EQ(got.first, c.expected.first);
    EXPECT_EQ(got.last, c.expected.last);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CursorShape,
                         testing::Values(
                             // The default shape of an 8-line cell becomes the underline.
                             ShapeCase{"default_0607", 0x0607, {true, 13, 14}},
                             ShapeCase{"block_of_8_line_cell_0007", 0x0007, {true, 0, 14}},
                             ShapeCase{"top_line_0000", 0x0000, {true, 0, 0}},
                             // Shapes of the 16-line cell stand as given.
                             ShapeCase{"underline_0D0E", 0x0D0E, {true, 13, 14}},
                             ShapeCase{"full_block_000F", 0x000F, {true, 0, 15}},
                             ShapeCase{"end_past_the_cell_0A1F", 0x0A1F, {true, 10, 15}},
                             // Hidden: bit 5 of the start, a start below the end, a start past
                             // the cell.
                             ShapeCase{"hidden_bit_2607", 0x2607, {}},
                             ShapeCase{"start_after_end_0705", 0x0705, {}},
                             ShapeCase{"start_past_the_cell_1011", 0x1011, {}}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CursorBlink, OnForTheFirstHalfOfEachPeriod) {
  const int period = host::cursor_blink_period_ms;
  EXPECT_GT(period, 100);
  EXPECT_LT(period, 1000);
  EXPECT_TRUE(host::cursor_blink_on(0));
  EXPECT_TRUE(host::cursor_blink_on(period / 2 - 1));
  EXPECT_FALSE(host::cursor_blink_on(period / 2));
  EXPECT_FALSE(host::cursor_blink_on(period - 1));
  EXPECT_TRUE(host::cursor_blink_on(period * 1000));
}

}  // namespace
