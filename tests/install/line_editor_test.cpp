// The installer's line editor: the default shown at the cursor, Backspace
// through the BIOS cursor, the keys it ignores and the ones it refuses, the
// 64-character limit and the cut at the first blank.
#include "install/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/install_state.h"
#include "pc/key_codes.h"
#include "tests/install/install_support.h"

namespace {

// One row of the table below: the line buffer and the queued keys going in, and the buffer, output
// and refusals expected afterwards. `name` becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores.
struct EditCase {
  const char* name;
  std::string start;  // the text put into the line buffer first
  std::string keys;   // ordinary keys; "\x00" followed by a byte is an extended key
  std::string text;   // the line buffer afterwards
  std::string out;    // what reached standard output
  int beeps;          // refusal beeps
};

class LineEditor : public install_test::InstallPc, public ::testing::WithParamInterface<EditCase> {
 protected:
  // Walks the string byte by byte. A zero byte takes the next byte with it as a scan code, and the
  // extra `++i` keeps that byte from being typed again as a character; a zero at the very end goes
  // in as an ordinary key.
  void type_keys(const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == '\0' && i + 1 < keys.size())
        type_extended(static_cast<uint8_t>(keys[++i]));
      else
        type(std::string(1, keys[i]));
    }
  }
};

TEST_P(LineEditor, EditsTheLineBufferInPlace) {
  const EditCase& c = GetParam();
  start();
  std::fputs("?_", stdout);
  std::snprintf(install_state.line_buffer, install_line_size, "%s", c.start.c_str());
  type_keys(c.keys);
  // All keys are already queued here, so each case's `keys` must end with Enter to finish the
  // edit.
  const int16_t length = edit_line();
  EXPECT_EQ(std::string(install_state.line_buffer), c.text);
  EXPECT_EQ(length, static_cast<int16_t>(c.text.size()));
  // A refusal sounds two stretches of divisor 1331, so the case with four refused characters
  // expects eight.
  EXPECT_EQ(stretches_1331(), 2 * c.beeps);
  EXPECT_EQ(finish(), "?_" + c.out);
}

const std::string enter(1, static_cast<char>(key::enter));
const std::string backspace(1, static_cast<char>(key::backspace));
// Built from a counted zero byte, because the literal "\0" would convert to an empty string.
std::string extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// `out` keeps what was echoed even when `text` loses it: Backspace adds a blank but no backspace
// character, so "A", Backspace, "b" gives "A b". At the limit, 60 characters plus "abcdef" keep
// "abcd", and "e" and "f" each beep.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditor,
    ::testing::Values(
        EditCase{"default_taken", "A", enter, "A", "A", 0},
        EditCase{"default_replaced", "A", backspace + "b" + enter, "b", "A b", 0},
        EditCase{"backspace_on_empty_does_nothing", "A", backspace + backspace + enter, "", "A ", 0},
        EditCase{"typed_after_default", "C:\\RV", "\\NEW" + enter, "C:\\RV\\NEW", "C:\\RV\\NEW", 0},
        EditCase{"arrows_and_function_keys_ignored", "A",
                 extended(scan::left) + extended(scan::up) + extended(scan::f1) + extended(scan::del) + enter,
                 "A", "A", 0},
        EditCase{"control_characters_refused", "", "\x01\t\x1b\x1fz" + enter, "z", "z", 4},
        EditCase{"line_feed_refused", "", "\nq" + enter, "q", "q", 1},
        EditCase{"codes_above_127_taken", "", "\x80\xe9\xff" + enter, "\x80\xe9\xff", "\x80\xe9\xff", 0},
        EditCase{"delete_character_taken", "", "\x7f" + enter, "\x7f", "\x7f", 0},
        EditCase{"sixty_fifth_character_refused", std::string(60, 'x'), "abcdef" + enter,
                 std::string(60, 'x') + "abcd", std::string(60, 'x') + "abcd", 2},
        EditCase{"full_line_takes_backspace", std::string(64, 'x'), backspace + "y" + enter,
                 std::string(63, 'x') + "y", std::string(64, 'x') + " y", 0},
        EditCase{"cut_at_first_blank", "", "A B" + enter, "A", "A B", 0},
        EditCase{"leading_blank_leaves_nothing", "", " A" + enter, "", " A", 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

class EditorScreen : public install_test::InstallPc {};

TEST_F(EditorScreen, CursorStaysBehindTheText) {
  start();
  std::fputs("Enter a drive\n?_", stdout);
  std::snprintf(install_state.line_buffer, install_line_size, "C:\\RV");
  // "C:\RVXY" loses Y, X and V, then gains Z: "C:\RZ" fills columns 2 to 6 after the prompt,
  // leaving the cursor at column 7.
  type("XY" + std::string(3, static_cast<char>(key::backspace)) + "Z\r");
  edit_line();
  finish();
  const pc::TextScreen& screen = pc::machine().text;
  std::string row;
  for (int c = 0; c < 10; ++c) row += static_cast<char>(screen.char_at(1, c));
  // The blanks that Backspace wrote stand where the characters were.
  EXPECT_EQ(row, "?_C:\\RZ   ");
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_col(), 7);
}

TEST_F(EditorScreen, OverlongStartIsTakenAsItsFirst64Characters) {
  start();
  // Writes 101 bytes with the terminator, so `line_buffer` must be at least that large.
  std::memset(install_state.line_buffer, 'q', 100);
  install_state.line_buffer[100] = '\0';
  type("\r");
  EXPECT_EQ(edit_line(), 64);
  EXPECT_EQ(finish(), std::string(64, 'q'));
}

}  // namespace
