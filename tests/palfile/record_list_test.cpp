// The record list in the program's own process: what it draws, where the
// highlight goes, and that it puts back every pixel it covered.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/display_metrics.h"
#include "console/tones.h"
#include "editor/overlays.h"
#include "palfile/library.h"
#include "palfile/record_list.h"
#include "pc/dos_process.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "tests/editor/editor_support.h"
#include "tests/support/planar_screen.h"

namespace {

std::vector<uint32_t> planes() {
  std::vector<uint32_t> v;
  for (uint32_t o = 0; o < 38400; ++o) v.push_back(pc::machine().vga.planes_at(static_cast<uint16_t>(o)));
  return v;
}

using support::pixel;

class RecordList : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    gr_setvideomode(18);
    display_type = 1;
    speed_factor = 0.0f;
    // Something under the box to be put back: stripes in every colour.
    for (short i = 0; i < 16; ++i) {
      gr_setcolor(i);
      gr_rectangle(GR_FILL, static_cast<short>(i * 40), 0, static_cast<short>(i * 40 + 39), 399);
    }
    for (int i = 0; i < 40; ++i) std::snprintf(record_names[i], descriptor_size, "RECORD %d", i);
    std::memset(record_names[2], 'W', 32);
    record_names[2][32] = 0;
    message_window(message::open, 0);
  }
  void TearDown() override { message_window(message::close, 0); }

  // Runs the list over `count` records with `keys` (0x100 + scan code for an
  // extended key) and returns the chosen index.
  int16_t choose(int16_t count, const std::vector<int>& keys, int16_t mode = 1) {
    for (int k : keys) {
      if (k >= 0x100)
        pc::machine().keyboard.push_extended(static_cast<uint8_t>(k - 0x100));
      else
        pc::machine().keyboard.push_char(static_cast<uint8_t>(k));
    }
    int16_t chosen = -1;
    choose_record(mode, "A VERY LONG FILE NAME THAT GOES ON AND ON", count, &chosen);
    return chosen;
  }
};

constexpr int up = 0x100 + 72, down = 0x100 + 80, enter = 13, esc = 27;

TEST_F(RecordList, PicksTheRecordUnderTheHighlight) {
  const struct {
    const char* label;
    int16_t count;
    std::vector<int> keys;
    int16_t chosen;
  } cases[] = {
      {"one record", 1, {up, down, enter}, 0},
      {"three records, down twice", 3, {down, down, down, enter}, 2},
      {"five records, scrolled to the last", 5, {down, down, down, down, enter}, 4},
      {"five records, up from the last row", 5, {down, down, down, down, up, enter}, 3},
      {"Esc and other keys are refused", 3, {esc, 'x', 0x100 + 75, down, enter}, 1},
      {"forty records, all reachable", 40, std::vector<int>(39, down), 39},
      {"no records", 0, {down, enter}, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.label);
    if (c.keys.back() != enter) c.keys.push_back(enter);
    EXPECT_EQ(choose(c.count, c.keys), c.chosen);
  }
}

TEST_F(RecordList, DrawsInsideItsBox) {
  for (int16_t mode : {0, 1}) {
    // Hold the list open while its drawing is checked: the keys run out,
    // and a PC with no host ends the program.
    bool ended = false;
    try {
      choose(5, {down}, mode);
    } catch (const pc::ProgramExit&) {
      ended = true;
    }
    ASSERT_TRUE(ended);
    // The frame colours and the highlight frame on the second list row.
    EXPECT_EQ(pixel(0, 272), 9);
    EXPECT_EQ(pixel(4, 276), 8);
    EXPECT_EQ(pixel(7, 279), 0);
    EXPECT_EQ(pixel(7, 21 * 16), 15);
    EXPECT_EQ(pixel(263, 21 * 16 + 15), 15);
    EXPECT_EQ(pixel(7, 20 * 16), 0);  // the first row's frame erased
    // Nothing is drawn right of the box, however long the file name.
    for (int y = 272; y < 384; ++y)
      for (int x = 272; x < 400; ++x) ASSERT_EQ(pixel(x, y), (x / 40) % 16) << x << "," << y;
  }
}

TEST_F(RecordList, PutsBackWhatItCovered) {
  const auto before = planes();
  for (int16_t mode : {0, 1}) EXPECT_EQ(choose(5, {down, down, down, enter}, mode), 3);
  // The message window is still open; the box put back its own area.
  const auto after = planes();
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(after[y * 80 + x], before[y * 80 + x]) << "byte " << x << " of line " << y;
    }
  }
}

// Whether list row `row` (text row, from 1) shows `text` from column 2 in
// colour 15 on 0, looking only inside the highlight frame's lines, which lie
// over the cells' top and bottom pixel rows and the last cell's last column.
bool list_text_at(int row, const std::string& text) {
  const pc::Font& font = pc::machine().font;
  for (size_t i = 0; i < text.size(); ++i) {
    const int x0 = (1 + static_cast<int>(i)) * 8, y0 = (row - 1) * 16;
    for (int y = 1; y < 15; ++y) {
      const uint8_t bits = font.row(static_cast<uint8_t>(text[i]), y);
      for (int x = 0; x < 8; ++x) {
        if (x0 + x == 263) continue;
        if (pixel(x0 + x, y0 + y) != (((bits >> (7 - x)) & 1) ? 15 : 0)) return false;
      }
    }
  }
  return true;
}

// What the box and the window say, and which three descriptors the list
// shows after the keys, with the rows beyond the last record blank.
TEST_F(RecordList, ShowsTheFileTheCountAndAWindowOfThreeDescriptors) {
  const std::string w32(32, 'W');
  const struct {
    const char* label;
    int16_t mode;
    int16_t count;
    std::vector<int> keys;
    const char* request;
    std::vector<std::string> rows;  // text rows 21 to 23
    int highlighted;                // list row with the frame
  } cases[] = {
      {"one record", 1, 1, {}, "Select a palette to load", {"RECORD 0", "", ""}, 0},
      {"two records, down", 0, 2, {down}, "Select a palette to replace", {"RECORD 0", "RECORD 1", ""}, 1},
      {"five records, no key", 1, 5, {}, "Select a palette to load", {"RECORD 0", "RECORD 1", w32}, 0},
      // Down three times scrolls by one: the longest descriptor moves up a
      // row and the shorter one after it leaves no trace of it.
      {"five records, scrolled once",
       1,
       5,
       {down, down, down},
       "Select a palette to load",
       {"RECORD 1", w32, "RECORD 3"},
       2},
      {"five records, scrolled to the end",
       1,
       5,
       {down, down, down, down},
       "Select a palette to load",
       {w32, "RECORD 3", "RECORD 4"},
       2},
      {"five records, up after scrolling",
       1,
       5,
       {down, down, down, down, up},
       "Select a palette to load",
       {w32, "RECORD 3", "RECORD 4"},
       1},
      {"refused keys redraw nothing",
       1,
       5,
       {esc, 'x', 0x100 + 75},
       "Select a palette to load",
       {"RECORD 0", "RECORD 1", w32},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case on a fresh PC: the window the last one left up comes down
    // first, while its saved image is still the program's.
    TearDown();
    SetUp();
    // The keys run out with the list still up, and the program ends there.
    bool ended = false;
    try {
      choose(c.count, c.keys, c.mode);
    } catch (const pc::ProgramExit&) {
      ended = true;
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(editor_test::text_at(19, 2, "File: A VERY LONG FILE NAME THAT"));
    char count_line[40];
    std::snprintf(count_line, sizeof count_line, "Number of Palette Defintions:%3d", c.count);
    EXPECT_TRUE(editor_test::text_at(20, 2, count_line));
    EXPECT_TRUE(editor_test::text_at(27, 3, c.request));
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(list_text_at(21 + i, c.rows[i] + std::string(32 - c.rows[i].size(), ' ')));
      const int top = (20 + i) * 16;
      EXPECT_EQ(pixel(7, top), i == c.highlighted ? 15 : 0);
      EXPECT_EQ(pixel(263, top + 15), i == c.highlighted ? 15 : 0);
    }
    TearDown();
  }
}

}  // namespace
