// Key reading, the two-key question, the list step, the row-frame eraser
// and the small string and integer helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/display_metrics.h"
#include "console/keys.h"
#include "console/tones.h"
#include "pc/dos_process.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "tests/console/console_support.h"
#include "tests/support/planar_screen.h"

using console_test::refusal_beeps;
using console_test::type;
using console_test::type_extended;

namespace {

// Starts each test on a reset machine with display_type 0. TearDown also puts speed_factor and
// display_type back to 0, because both are globals that would otherwise carry a test's values into
// whatever runs next.
class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    speed_factor = 0.01f;  // short beeps; only their number matters here
    display_type = 0;
  }
  void TearDown() override {
    speed_factor = 0.0f;
    display_type = 0;
  }
};

struct ReadKeyCase {
  // The sign is only a marker for the feeding loop, which pushes -72 as extended key 72, so one
  // element stands for one key press.
  std::vector<int> bytes;  // what the keyboard holds; -N: extended key with scan N
  int16_t result;
  int16_t code;
};

TEST_F(KeysTest, ReadKeyGivesCharactersAndScanCodes) {
  const ReadKeyCase cases[] = {
      {{'a'}, 0, 'a'}, {{13}, 0, 13},    {{255}, 0, 255}, {{-72}, 1, 72},
      {{-83}, 1, 83},  {{-134}, 1, 134}, {{-3}, 1, 3},    {{-72, 'x'}, 1, 72},
  };
  for (const ReadKeyCase& c : cases) {
    pc::machine().reset();
    for (int b : c.bytes) {
      if (b < 0)
        type_extended(static_cast<uint8_t>(-b));
      else
        pc::machine().keyboard.push_char(static_cast<uint8_t>(b));
    }
    // No case expects -1, so a read_key that never stored a code would fail the check below.
    int16_t code = -1;
    EXPECT_EQ(read_key(&code), c.result) << "first byte " << c.bytes[0];
    EXPECT_EQ(code, c.code) << "first byte " << c.bytes[0];
    // Both bytes of an extended key are taken, nothing more.
    EXPECT_EQ(pc::machine().keyboard.size(), c.bytes.size() - 1) << "first byte " << c.bytes[0];
  }
}

// Scan code 80 is also the character 'P', so only the returned flag tells the two apart. The pairs
// therefore check flag and code together, in typing order.
TEST_F(KeysTest, ReadKeyKeepsTypeAheadInOrder) {
  type("ab");
  type_extended(80);
  type("c");
  std::vector<std::pair<int16_t, int16_t>> got;
  for (int i = 0; i < 4; ++i) {
    int16_t code = 0;
    const int16_t extended = read_key(&code);
    got.emplace_back(extended, code);
  }
  const std::vector<std::pair<int16_t, int16_t>> want = {{0, 'a'}, {0, 'b'}, {1, 80}, {0, 'c'}};
  EXPECT_EQ(got, want);
}

// The result is -1 for the first key and 0 for the second. The beep count equals the number of
// keys refused before the accepted one.
struct ChoiceCase {
  const char* name;
  int16_t first, second;
  std::vector<int> keys;  // -N: extended key with scan code N
  int16_t result;
  int beeps;
};

// Letters match in either case, and an extended key's scan code is compared as if it were a
// character: 89 is 'Y' and is accepted, while 72 is 'H' and costs a beep. When both choices are
// the same key, the first one wins and gives -1.
TEST_F(KeysTest, AskChoiceAcceptsOnlyItsTwoKeys) {
  const ChoiceCase cases[] = {
      {"Y", 'Y', 'N', {'Y'}, -1, 0},
      {"y", 'Y', 'N', {'y'}, -1, 0},
      {"N", 'Y', 'N', {'N'}, 0, 0},
      {"n", 'Y', 'N', {'n'}, 0, 0},
      {"other letter then n", 'Y', 'N', {'x', 'n'}, 0, 1},
      {"digit and Enter then y", 'Y', 'N', {'1', 13, 'y'}, -1, 2},
      {"arrow then N", 'Y', 'N', {-72, 'N'}, 0, 1},
      {"scan code 89 counts as Y", 'Y', 'N', {-89}, -1, 0},
      {"scan code 78 counts as N", 'Y', 'N', {-78}, 0, 0},
      {"0", '0', '1', {'0'}, -1, 0},
      {"1", '0', '1', {'1'}, 0, 0},
      {"letters beep", '0', '1', {'a', 'Y', '1'}, 0, 2},
      {"first key tested first", 'A', 'A', {'a'}, -1, 0},
  };
  for (const ChoiceCase& c : cases) {
    // The reset is needed in every round because refusal_beeps counts from the last reset. Without
    // it, the beeps of earlier cases would add up.
    pc::machine().reset();
    for (int k : c.keys) {
      if (k < 0)
        type_extended(static_cast<uint8_t>(-k));
      else
        pc::machine().keyboard.push_char(static_cast<uint8_t>(k));
    }
    EXPECT_EQ(ask_choice(c.first, c.second), c.result) << c.name;
    EXPECT_EQ(refusal_beeps(), c.beeps) << c.name;
    EXPECT_EQ(pc::machine().keyboard.size(), 0u) << c.name;
  }
}

// Both keys are refused with a beep and taken. The next read finds the keyboard empty and ends the
// program through ProgramExit, which the test catches so that it can still count the beeps.
TEST_F(KeysTest, AskChoiceWaitsOnUntilTheKeysRunOut) {
  type("zq");
  try {
    ask_choice('Y', 'N');
    FAIL() << "ask_choice returned without one of its keys";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 2);  // no host: no key will ever come
  }
  EXPECT_EQ(refusal_beeps(), 2);
}

// The cursor is a row inside the visible window and top is the first item shown, so the
// highlighted item is top + cursor.
struct StepCase {
  int16_t up, total, visible, cursor, top;
  int16_t want_cursor, want_top;
  bool beep;
};

// With 20 items and 10 rows, cursor 9 and top 9 highlight item 18, so a step down leaves the
// cursor and moves top to 10. Item 19 is then the last, and another step changes nothing and
// beeps.
TEST_F(KeysTest, ListStepMovesTheHighlightThenScrolls) {
  const StepCase cases[] = {
      // down
      {0, 20, 10, 3, 0, 4, 0, false},
      {0, 20, 10, 9, 9, 9, 10, false},
      {0, 20, 10, 9, 10, 9, 10, true},
      {0, 5, 5, 4, 0, 4, 0, true},
      {0, 1, 1, 0, 0, 0, 0, true},
      // up
      {1, 20, 10, 5, 5, 4, 5, false},
      {1, 20, 10, 0, 5, 0, 4, false},
      {1, 20, 10, 0, 0, 0, 0, true},
      {1, 1, 1, 0, 0, 0, 0, true},
      {-1, 20, 10, 1, 0, 0, 0, false},  // any non-zero is up
  };
  for (const StepCase& c : cases) {
    pc::machine().reset();
    int16_t cursor = c.cursor, top = c.top;
    list_step(c.up, c.total, c.visible, &cursor, &top);
    const std::string where = "up " + std::to_string(c.up) + " total " + std::to_string(c.total) +
                              " cursor " + std::to_string(c.cursor) + " top " + std::to_string(c.top);
    EXPECT_EQ(cursor, c.want_cursor) << where;
    EXPECT_EQ(top, c.want_top) << where;
    EXPECT_EQ(refusal_beeps(), c.beep ? 1 : 0) << where;
  }
}

TEST(FillString, WritesCountCharactersAndTheTerminator) {
  struct Case {
    uint16_t count;
    char fill;
  };
  const Case cases[] = {{32, ' '}, {0, 'x'}, {1, '*'}, {79, '-'}};
  for (const Case& c : cases) {
    char buffer[100];
    // The '#' background exposes both errors: a missing terminator lengthens the string read back,
    // and a write too far changes buffer[count + 1]. Counts must stay at 98 or below for that
    // index to fit.
    std::memset(buffer, '#', sizeof buffer);
    fill_string(buffer, c.fill, c.count);
    EXPECT_EQ(std::string(buffer), std::string(c.count, c.fill)) << c.count;
    EXPECT_EQ(buffer[c.count + 1], '#') << "wrote past the terminator, count " << c.count;
  }
}

// Compared as unsigned, -1 would be 65535 and beat 3. The pair 32767 and -32768 differs by 65535,
// which a 16-bit subtraction could not hold.
TEST(MinMax, SignedComparison) {
  struct Case {
    int16_t a, b, min, max;
  };
  const Case cases[] = {
      {5, 5, 5, 5},
      {-1, 3, -1, 3},
      {3, -1, -1, 3},
      {0, -32768, -32768, 0},
      {32767, -32768, -32768, 32767},
      {14, 15, 14, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(min_int(c.a, c.b), c.min) << c.a << "," << c.b;
    EXPECT_EQ(max_int(c.a, c.b), c.max) << c.a << "," << c.b;
  }
}

TEST(DisplayMetrics, TheTwoCellLayouts) {
  EXPECT_EQ(display_metrics[0].last_free_row, 19);
  EXPECT_EQ(display_metrics[0].cell_width, 8);
  EXPECT_EQ(display_metrics[0].cell_height, 14);
  EXPECT_EQ(display_metrics[1].last_free_row, 24);
  EXPECT_EQ(display_metrics[1].cell_width, 8);
  EXPECT_EQ(display_metrics[1].cell_height, 16);
}

using support::pixel;

TEST_F(KeysTest, EraseRowFrameClearsOnlyTheOutline) {
  struct Case {
    int16_t type, row, left, right;
  };
  const Case cases[] = {{1, 2, 16, 200}, {0, 2, 16, 200}, {1, 0, 0, 639}, {1, 29, 8, 100}};
  for (const Case& c : cases) {
    pc::machine().reset();
    ASSERT_GT(gr_setvideomode(18), 0);
    gr_setcolor(5);
    gr_rectangle(GR_FILL, 0, 0, 639, 479);
    // Colour 7 differs from both the fill (5) and the erased pixels (0), so the last check can
    // tell whether the caller's colour was restored.
    gr_setcolor(7);
    display_type = c.type;
    erase_row_frame(c.row, c.left, c.right);

    const int h = c.type == 1 ? 16 : 14;
    const int top = c.row * h, bottom = top + h - 1;
    const std::string where = "type " + std::to_string(c.type) + " row " + std::to_string(c.row);
    for (int x = c.left; x <= c.right; ++x) {
      ASSERT_EQ(pixel(x, top), 0) << where << " top edge x " << x;
      ASSERT_EQ(pixel(x, bottom), 0) << where << " bottom edge x " << x;
    }
    for (int y = top; y <= bottom; ++y) {
      ASSERT_EQ(pixel(c.left, y), 0) << where << " left edge y " << y;
      ASSERT_EQ(pixel(c.right, y), 0) << where << " right edge y " << y;
    }
    // Inside and just outside stay as they were.
    EXPECT_EQ(pixel(c.left + 1, top + 1), 5) << where;
    EXPECT_EQ(pixel(c.right - 1, bottom - 1), 5) << where;
    // The neighbour checks are skipped where the frame touches the screen edge, as there is no
    // pixel beyond it to read.
    if (top > 0) {
      EXPECT_EQ(pixel(c.left, top - 1), 5) << where;
    }
    if (bottom < 479) {
      EXPECT_EQ(pixel(c.left, bottom + 1), 5) << where;
    }
    if (c.right < 639) {
      EXPECT_EQ(pixel(c.right + 1, top), 5) << where;
    }
    EXPECT_EQ(gr_getcolor(), 7) << where << ": the drawing colour comes back";
  }
}

}  // namespace
