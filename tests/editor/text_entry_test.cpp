// The text entry field in-process: what it takes and refuses, what it shows
// in its 32 cells, and the caret's blinking on the DOS clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/display_metrics.h"
#include "editor/shared_state.h"
#include "editor/text_entry.h"
#include "pc/graph.h"
#include "tests/editor/editor_support.h"

using namespace editor_test;

namespace {

// The scripted key step, not the namespace of key codes.
using editor_test::key;

// The prompt "?_" at row 28, column 3 puts the field at columns 6 to 37.
constexpr int field_row = 28;
constexpr int field_col = 6;
constexpr int caret_top = (field_row - 1) * 16;
constexpr int caret_bottom = caret_top + 12;

int caret_x(int length) { return 8 * (field_col + length - 1) - 1; }

class TextEntryTest : public ColourScreenTest {
 protected:
  void SetUp() override {
    ColourScreenTest::SetUp();
    gr_settextposition(field_row, 3);
    gr_outtext("?_");
  }
  // Runs the field over `steps`; returns its result (-1: it did not return).
  int enter(const std::vector<Step>& steps) {
    session_->host.add(steps);
    int result = -1;
    session_->run([&] { result = enter_text(); });
    return result;
  }
  int beeps() const { return static_cast<int>(session_->tones.divisors.size()) / 2; }
};

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string padded(const std::string& text) { return text + std::string(32 - text.size(), ' '); }

struct EntryCase {
  const char* name;
  std::vector<Step> steps;
  int result;
  std::string text;
  int beeps;
};

TEST_F(TextEntryTest, TakesAndRefusesKeys) {
  // Letters whose glyphs leave their last pixel column free: the caret's
  // line is drawn in the last column of the cell before the next character.
  const std::string a32(32, 'A');
  const EntryCase cases[] = {
      {"three letters", keys("abc\r"), 3, "ABC", 0},
      {"enter on empty", keys("\r"), 0, "", 0},
      {"esc", keys("ab\x1b"), 0, "AB", 0},
      {"33rd refused", keys(std::string(33, 'a') + "\r"), 32, a32, 1},
      {"room after backspace", keys(std::string(34, 'a') + "\bb\r"), 32, std::string(31, 'A') + "B", 2},
      {"backspace on empty", keys("\b\b\r"), 0, "", 0},
      {"backspace", keys("abcd\b\b\r"), 2, "AB", 0},
      {"any character as typed", keys("1.z;-_ \x01\x7f\xe4{\r"), 11, "1.Z;-_ \x01\x7f\xe4{", 0},
      {"extended keys change nothing",
       keys("a") +
           std::vector<Step>{ext(scan::left), ext(scan::right), ext(scan::del), ext(scan::home),
                             ext(scan::end), ext(scan::f1)} +
           keys("b\r"),
       2, "AB", 0},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_EQ(enter(c.steps), c.result);
    EXPECT_EQ(std::string(line_buffer), c.text);
    EXPECT_EQ(beeps(), c.beeps);
    EXPECT_TRUE(text_at(field_row, field_col, padded(c.text)));
    EXPECT_EQ(gr_gettextcolor(), 15);
    TearDown();
  }
}

TEST_F(TextEntryTest, FieldShowsTheTextPaddedAndBackspaceLeavesNoTrace) {
  bool after_typing = false, after_backspace = false, after_refusal = false;
  const std::vector<Step> steps =
      keys("abcd") +
      std::vector<Step>{call([&] { after_typing = text_at(field_row, field_col, padded("ABCD")); })} +
      keys("\b\b\b") +
      std::vector<Step>{call([&] { after_backspace = text_at(field_row, field_col, padded("A")); })} +
      keys(std::string(40, 'q')) + std::vector<Step>{call([&] {
        after_refusal = text_at(field_row, field_col, "A" + std::string(31, 'Q'));
      })} +
      keys("\r");
  EXPECT_EQ(enter(steps), 32);
  EXPECT_TRUE(after_typing);
  EXPECT_TRUE(after_backspace);
  EXPECT_TRUE(after_refusal);
  EXPECT_EQ(beeps(), 9);
  // Nothing beyond the field's 32 cells.
  EXPECT_TRUE(filled(8 * (field_col + 32 - 1), caret_top, 639, caret_top + 15, 0));
}

// The caret's colour over its whole height at the place for `length`
// characters: 15, 0, or -1 when mixed.
int caret_colour(int length) {
  const int x = caret_x(length);
  const int c = pixel(x, caret_top);
  for (int y = caret_top; y <= caret_bottom; ++y)
    if (pixel(x, y) != c) return -1;
  return c;
}

TEST_F(TextEntryTest, CaretBlinksEveryQuarterSecondAndFollowsTheText) {
  std::vector<int> seen;
  std::vector<int> old_place;
  int below = -1;
  auto look = [&](int length) { return call([&, length] { seen.push_back(caret_colour(length)); }); };
  const std::vector<Step> steps = {
      look(0),
      wait(400),
      look(0),  // first flip: 15
      call([&] { below = pixel(caret_x(0), caret_bottom + 1); }),
      wait(250),
      look(0),  // second: 0
      wait(250),
      look(0),  // third: 15
      key('a'),
      look(1),
      call([&] { old_place.push_back(caret_colour(0)); }),
      wait(400),
      look(1),  // the state carried on, 15, flips to 0
      wait(250),
      look(1),  // and to 15
      key('\r'),
  };
  EXPECT_EQ(enter(steps), 1);
  EXPECT_EQ(seen, (std::vector<int>{0, 15, 0, 15, 0, 0, 15}));
  EXPECT_EQ(old_place, std::vector<int>{0}) << "the caret's old place is erased at once";
  EXPECT_EQ(below, 0) << "the caret is 13 pixels high";
  EXPECT_EQ(caret_colour(1), 0) << "Enter erases the caret";
}

TEST_F(TextEntryTest, EscLeavesTheCaretAsItIs) {
  const std::vector<Step> steps = {wait(400), key(key::escape)};
  EXPECT_EQ(enter(steps), 0);
  EXPECT_EQ(caret_colour(0), 15);
}

}  // namespace
