// Numbers and lines typed on the DOS standard input, the path helpers and
// the stepping helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/tones.h"
#include "console/typed_input.h"
#include "pc/dos_process.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"
#include "tests/console/console_support.h"

using console_test::refusal_beeps;
using console_test::type;

namespace {

// A clean PC with the DOS streams installed and the host's output caught.
class TypedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    capture_ = std::make_unique<console_test::StdoutCapture>();
    pc::install_dos_streams();
    set_console_line_buffer(nullptr, 0);
  }
  // Undoes SetUp in reverse order. The last call matters because two tests install a buffer on
  // their own stack, and the global pointer would otherwise outlive it. The default that nullptr
  // leaves must be usable, as ReadTextLineTakesTheWholeLine copies straight into it.
  void TearDown() override {
    pc::restore_host_streams();
    capture_.reset();
    set_console_line_buffer(nullptr, 0);
  }
  std::unique_ptr<console_test::StdoutCapture> capture_;
};

struct NumberCase {
  const char* typed;
  int16_t result;
  int16_t value;  // after the call; starts at 777
};

TEST_F(TypedInputTest, ReadNumberTakesLeadingDigitsAndDropsTheLine) {
  // A result of -1 means a number was read. Reading stops at the first character that is not a
  // digit, so a leading space or sign already means no number. Values that are too large keep
  // their low 16 bits: 40000 - 65536 = -25536 and 65538 - 65536 = 2.
  const NumberCase cases[] = {
      {"2\r", -1, 2},         {"12abc\r", -1, 12},     {"007\r", -1, 7}, {" 2\r", 0, 777},
      {"\r", 0, 777},         {"-5\r", 0, 777},        {"+5\r", 0, 777}, {"x9\r", 0, 777},
      {"32767\r", -1, 32767}, {"40000\r", -1, -25536},  // wraps modulo 65536
      {"65538\r", -1, 2},
  };
  for (const NumberCase& c : cases) {
    int16_t value = 777;
    type(c.typed);
    // Both lines are queued before the first call. If the abc of 12abc were left over, the second
    // read would start on a letter and return 0.
    type("5\r");  // the next line, read afresh afterwards
    EXPECT_EQ(read_number(&value), c.result) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
    int16_t next = 0;
    EXPECT_EQ(read_number(&next), -1) << "line after " << c.typed;
    EXPECT_EQ(next, 5) << "line after " << c.typed;
  }
}

TEST_F(TypedInputTest, ReadNumberWithoutDigitsReportsNothingAfterANumber) {
  int16_t value = 0;
  type("7\r 2\r");
  EXPECT_EQ(read_number(&value), -1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(read_number(&value), 0);
  EXPECT_EQ(value, 7);
}

TEST_F(TypedInputTest, ReadNumberUsesTheLineEditing) {
  struct Case {
    std::vector<int> keys;  // -N: extended key with scan code N
    int16_t value;
  };
  // In the first row 1 and 3 are typed, code 8 removes the 3, and 2 makes 12. In the third row the
  // two extended keys add nothing to the line, so 1 and 2 still join to 12.
  const Case cases[] = {
      {{'1', '3', 8, '2', 13}, 12},
      {{'9', 8, 8, '4', 13}, 4},  // Backspace on an empty line does nothing
      {{'1', -72, -75, '2', 13}, 12},
      {{'9', '9', 27, '4', 13}, 4},  // Esc starts the line over
  };
  for (const Case& c : cases) {
    for (int k : c.keys) {
      if (k < 0)
        console_test::type_extended(static_cast<uint8_t>(-k));
      else
        pc::machine().keyboard.push_char(static_cast<uint8_t>(k));
    }
    int16_t value = 0;
    EXPECT_EQ(read_number(&value), -1);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(TypedInputTest, OverlongDigitRunStaysInTheLineBuffer) {
  // A program's own line buffer of 6 bytes, with guards on both sides.
  char area[10];
  std::memset(area, '#', sizeof area);
  set_console_line_buffer(area + 2, 6);
  type(std::string(120, '1') + "\r3\r");
  int16_t value = 0;
  EXPECT_EQ(read_number(&value), -1);
  // Six bytes hold five digits and the terminator, so the number is converted from 11111, not from
  // the whole run.
  EXPECT_EQ(value, 11111);
  EXPECT_STREQ(area + 2, "11111");
  EXPECT_EQ(area[0], '#');
  EXPECT_EQ(area[1], '#');
  EXPECT_EQ(area[8], '#');
  EXPECT_EQ(area[9], '#');
  // The rest of the run went with its line.
  EXPECT_EQ(read_number(&value), -1);
  EXPECT_EQ(value, 3);
}

TEST_F(TypedInputTest, ReadLongConvertsToThirtyTwoBits) {
  struct Case {
    const char* typed;
    int16_t result;
    int32_t value;
  };
  // Rows with no number expect value to keep its starting -1. 4294967297 is 2^32 + 1 and wraps to
  // 1, while 70000 shows that the result is not cut to 16 bits.
  const Case cases[] = {
      {"123456789\r", -1, 123456789},
      {"2147483647\r", -1, 2147483647},
      {"4294967297\r", -1, 1},
      {"70000 and more\r", -1, 70000},
      {"abc\r", 0, -1},
      {" 5\r", 0, -1},
      {"\r", 0, -1},
  };
  for (const Case& c : cases) {
    type(c.typed);
    type("99999\r");  // the next line, read afresh afterwards
    int32_t value = -1;
    EXPECT_EQ(read_long(&value), c.result) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
    int32_t next = 0;
    EXPECT_EQ(read_long(&next), -1) << "line after " << c.typed;
    EXPECT_EQ(next, 99999) << "line after " << c.typed;
  }
}

TEST_F(TypedInputTest, ReadTextLineTakesTheWholeLine) {
  struct Case {
    const char* typed;
    int16_t result;
    const char* text;  // the line buffer afterwards (starts "old")
  };
  // An empty line returns 0 and leaves the earlier buffer contents in place; spaces at both ends
  // are part of the text.
  const Case cases[] = {
      {"hello world\r", -1, "hello world"},
      {" lead and trail \r", -1, " lead and trail "},
      {"\r", 0, "old"},
  };
  for (const Case& c : cases) {
    std::strcpy(console_line_buffer, "old");
    type(c.typed);
    EXPECT_EQ(read_text_line(), c.result) << c.typed;
    EXPECT_STREQ(console_line_buffer, c.text) << c.typed;
  }
}

TEST_F(TypedInputTest, ReadTextLineCutsAnOverlongLineToTheBuffer) {
  char area[12];
  std::memset(area, '#', sizeof area);
  // Of the 12 bytes 8 are handed over, room for seven characters and the terminator. area[8] is
  // the first byte outside, and the cut-off rest from h on must not turn up in the next read.
  set_console_line_buffer(area, 8);
  type("abcdefghijklmnop\rnext\r");
  EXPECT_EQ(read_text_line(), -1);
  EXPECT_STREQ(area, "abcdefg");
  EXPECT_EQ(area[8], '#');
  EXPECT_EQ(read_text_line(), -1);
  EXPECT_STREQ(area, "next");
}

TEST_F(TypedInputTest, EndOfInputEndsTheScanWithoutWaiting) {
  // Ctrl-Z then Enter: the input has ended; nothing waits for more keys.
  type("\x1a\r");
  int16_t value = 9;
  EXPECT_EQ(read_number(&value), 0);
  EXPECT_EQ(value, 9);
  // Nothing new has been typed since, so this call too must return 0 instead of waiting for a key.
  EXPECT_EQ(read_text_line(), 0);
}

TEST(PathHelpers, UpcaseString) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The fourth row has bytes above 0x7F, which are negative where char is signed, and they must
  // pass through unchanged.
  const Case cases[] = {
      {"a:\\data", "A:\\DATA"},
      {"c:\\reel\\frames2", "C:\\REEL\\FRAMES2"},
      {"az`{@[", "AZ`{@["},  // just outside a-z stays
      {"\xe4\x81\xff-1_.", "\xe4\x81\xff-1_."},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[32];
    std::strcpy(buffer, c.in);
    upcase_string(buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

TEST(PathHelpers, AddBackslashAddsOnlyOne) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"C:", "C:\\"}, {"C:\\DATA", "C:\\DATA\\"}, {"C:\\DATA\\", "C:\\DATA\\"}, {"C:\\", "C:\\"}, {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[32];
    // The '#' fill shows writes past the new terminator. C: grows to three characters with the
    // terminator at index 3, so buffer[4] must still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, c.in);
    add_backslash(buffer);
    EXPECT_STREQ(buffer, c.out) << c.in;
    EXPECT_EQ(buffer[std::strlen(c.out) + 1], '#') << c.in;
  }
}

TEST(StringNumbers, BumpTwoDigits) {
  struct Case {
    const char* in;
    int16_t position;
    const char* out;
  };
  // The number at position is rewritten with at least two digits and whatever followed it is
  // dropped: FRAME7 gives 08, FRAME09.PIC loses .PIC. It may grow to three digits, 99 to 100, but
  // 999 stays as it is. Without a digit at position it counts as 0 and becomes 01.
  const Case cases[] = {
      {"FRAME07", 5, "FRAME08"}, {"FRAME7", 5, "FRAME08"}, {"FRAME09.PIC", 5, "FRAME10"},
      {"F99", 1, "F100"},        {"F998", 1, "F999"},      {"F999", 1, "F999"},
      {"Fx", 1, "F01"},          {"F", 1, "F01"},          {"12", 0, "13"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, c.in);
    bump_two_digits(buffer, c.position);
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

TEST(StringNumbers, ThreeDigitValue) {
  struct Case {
    const char* s;
    int16_t position;
    int16_t value;
  };
  // At most three characters count, so AB1234 gives 123. A non-digit ends the number, but a
  // leading blank is passed over, as in X 7. No digits at all give 0.
  const Case cases[] = {
      {"AB123", 2, 123}, {"AB1234", 2, 123}, {"AB12X", 2, 12}, {"AB12", 2, 12},
      {"X 7", 1, 7},     {"XYZ", 0, 0},      {"009", 0, 9},    {"A", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(three_digit_value(c.s, c.position), c.value) << c.s;
}

class SteppingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    speed_factor = 0.01f;
    scale_step = 10;
  }
  void TearDown() override {
    speed_factor = 0.0f;
    scale_step = 10;
  }
};

TEST_F(SteppingTest, StepWithinStaysInsideItsBounds) {
  struct Case {
    int16_t direction, value, low, high;
    int16_t want_value, want_result;
  };
  // Direction 0 steps up and returns -1; the other directions here, 7 included, step down and
  // return 1. A step that would leave the bounds returns 0 and keeps the value, which with low
  // equal to high happens both ways.
  const Case cases[] = {
      {0, 5, 0, 10, 6, -1},  {0, 9, 0, 10, 10, -1}, {0, 10, 0, 10, 10, 0},
      {1, 5, 0, 10, 4, 1},   {1, 1, 0, 10, 0, 1},   {1, 0, 0, 10, 0, 0},
      {7, -3, -5, 5, -4, 1}, {0, 3, 3, 3, 3, 0},    {1, 3, 3, 3, 3, 0},
  };
  for (const Case& c : cases) {
    pc::machine().reset();
    int16_t value = c.value;
    EXPECT_EQ(step_within(c.direction, &value, c.low, c.high), c.want_result)
        << c.direction << " " << c.value;
    EXPECT_EQ(value, c.want_value) << c.direction << " " << c.value;
    EXPECT_EQ(refusal_beeps(), c.want_result == 0 ? 1 : 0) << c.direction << " " << c.value;
  }
}

// Up from 1000 at position 10: a quarter of 1000 added each step up to
// 5000; down from 1024: halved each step down to 2. One step more at either
// end is refused with tone 2 and changes nothing.
TEST_F(SteppingTest, StepScaledGoesToItsEndThenRefuses) {
  struct Case {
    const char* name;
    int16_t direction;
    int32_t start;
    int steps;
    int32_t (*after)(int step);
    int32_t end;
    int16_t end_position;
  };
  // Each accepted step moves the position by one: 16 steps up end at 10 + 16 = 26 with 1000 + 16 *
  // 250 = 5000, and 9 steps down end at 10 - 9 = 1 with 1024 >> 9 = 2.
  const Case cases[] = {
      {"up", 0, 1000, 16, [](int i) { return 1000 + 250 * i; }, 5000, 26},
      {"down", 1, 1024, 9, [](int i) { return 1024 >> i; }, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::machine().reset();
    // step_scaled moves this global, and the up row leaves it at 26, so it must go back to 10
    // before the down row.
    scale_step = 10;
    int32_t value = c.start;
    for (int i = 1; i <= c.steps; ++i) {
      step_scaled(c.direction, &value);
      EXPECT_EQ(value, c.after(i)) << "step " << i;
    }
    EXPECT_EQ(value, c.end);
    EXPECT_EQ(scale_step, c.end_position);
    EXPECT_EQ(refusal_beeps(), 0);
    step_scaled(c.direction, &value);
    EXPECT_EQ(value, c.end);
    EXPECT_EQ(scale_step, c.end_position);
    EXPECT_EQ(refusal_beeps(), 1);
  }
}

TEST_F(SteppingTest, StepScaledChangesRuleAtPositionTen) {
  // From the bottom: doubling up to position 10, adding above it; and back.
  scale_step = 1;
  int32_t value = 1;
  for (int i = 0; i < 9; ++i) step_scaled(0, &value);
  EXPECT_EQ(value, 512);
  step_scaled(0, &value);
  // At position 10 a fixed 250 is added, not a quarter of the present value: 512 + 250 = 762.
  // Coming back, the step from 11 subtracts 250 and the one from 10 halves.
  EXPECT_EQ(value, 762);
  EXPECT_EQ(scale_step, 11);
  step_scaled(1, &value);
  EXPECT_EQ(value, 512);
  step_scaled(1, &value);
  EXPECT_EQ(value, 256);
  EXPECT_EQ(scale_step, 9);
  // Halving is an unsigned shift.
  scale_step = 5;
  value = -2;
  step_scaled(1, &value);
  // -2 is 0xFFFFFFFE, and a right shift by one with zero fill gives 0x7FFFFFFF. A signed shift
  // would give -1.
  EXPECT_EQ(value, 0x7FFFFFFF);
}

}  // namespace
