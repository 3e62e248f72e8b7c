// The editing screen and its overlays drawn in-process: bars, pointer,
// readout texts, the command panel and the message window with what they
// put back, and the numbered messages with their tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/display_metrics.h"
#include "editor/overlays.h"
#include "editor/screen.h"
#include "editor/shared_state.h"
#include "pc/dos_memory.h"
#include "pc/graph.h"
#include "tests/editor/editor_support.h"

using namespace editor_test;

namespace {

// text_at looks up one font cell per byte, so these are single bytes of the PC character set and
// take two cells.
const std::string glyph = "\x11\xD9";

class ScreenTest : public ColourScreenTest {
 protected:
  // The base class makes the Session and sets the graphics mode. The table is cleared because it
  // is global and may hold values from an earlier test.
  void SetUp() override {
    ColourScreenTest::SetUp();
    for (RegisterHls& r : palette_table) r = {0.0f, 0.0f, 0.0f};
  }
  std::vector<uint16_t>& tones() { return session_->tones.divisors; }
};

TEST_F(ScreenTest, BarsFillTheirColumnsInTheirRegisterColours) {
  draw_bars();
  // Each bar is 40 pixels wide and touches the next: bar 1 covers x 20 to 59, bar 15 covers 580 to
  // 619. Its colour number is the register it shows.
  for (int i = 1; i <= 15; ++i) EXPECT_TRUE(filled(40 * i - 20, 112, 40 * i + 19, 239, i)) << "bar " << i;
  EXPECT_TRUE(filled(0, 112, 19, 239, 0));
  EXPECT_TRUE(filled(620, 112, 639, 239, 0));
  EXPECT_TRUE(filled(20, 111, 619, 111, 0));
  EXPECT_TRUE(filled(20, 240, 619, 240, 0));
}

TEST_F(ScreenTest, PointerIsATwoPixelArrowAndErasesCleanly) {
  const std::vector<uint8_t> blank = picture();
  for (int r : {1, 7, 14}) {
    SCOPED_TRACE(r);
    const int x = 40 * r;
    draw_pointer(static_cast<int16_t>(r), 15);
    EXPECT_TRUE(filled(x, 80, x + 1, 111, 15)) << "shaft";
    // Points on both arms of the head, which lie evenly about the shaft. The checks at x + 7 and x
    // - 6 make sure that the arms end there in this row.
    EXPECT_EQ(pixel(x + 5, 101), 15);
    EXPECT_EQ(pixel(x + 6, 101), 15);
    EXPECT_EQ(pixel(x - 5, 101), 15);
    EXPECT_EQ(pixel(x - 4, 101), 15);
    EXPECT_EQ(pixel(x, 79), 0);
    EXPECT_EQ(pixel(x, 112), 0);
    EXPECT_EQ(pixel(x + 7, 101), 0);
    EXPECT_EQ(pixel(x - 6, 101), 0);
    // Drawing again in colour 0 is how the pointer is removed, so it must cover exactly the same
    // pixels.
    draw_pointer(static_cast<int16_t>(r), 0);
    EXPECT_EQ(picture(), blank);
  }
}

struct ReadoutCase {
  const char* name;
  int reg, variable, global;
  RegisterHls value;
  std::vector<std::string> lines;
};

TEST_F(ScreenTest, ReadoutLinesWithTheMarkerOnTheSelectedValue) {
  // Every line is 19 characters wide, padded with blanks where needed, and values are shown with
  // three decimals, so 0.07146154 reads 0.071 and 1.49e-8 reads 0.000.
  const ReadoutCase cases[] = {
      {"register 7, hue",
       7,
       0,
       0,
       {0.5f, 0.25f, 1.0f},
       {"Register   :  7    ", "Hue       *:  0.500", "Lightness  :  0.250", "Saturation :  1.000"}},
      {"lightness marked",
       14,
       1,
       0,
       {0.929f, 0.5f, 0.5f},
       {"Register   : 14    ", "Hue        :  0.929", "Lightness *:  0.500", "Saturation :  0.500"}},
      {"global, saturation marked",
       2,
       2,
       1,
       {0.07146154f, 1.49e-8f, 0.0f},
       {"* * * Global * * * ", "Hue        :  0.071", "Lightness  :  0.000", "Saturation*:  0.000"}},
  };
  for (const ReadoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    palette_table[c.reg] = c.value;
    // The readout is drawn in colour 15, so 4 can still be set afterwards only if the function
    // puts it back.
    gr_settextcolor(4);
    draw_readout(static_cast<int16_t>(c.reg), static_cast<int16_t>(c.variable),
                 static_cast<int16_t>(c.global));
    for (size_t j = 0; j < c.lines.size(); ++j)
      EXPECT_TRUE(text_at(static_cast<int>(j) + 1, 2, c.lines[j])) << "line " << j + 1 << ": " << c.lines[j];
    EXPECT_EQ(gr_gettextcolor(), 4) << "the text colour is left as found";
  }
  // Switching Global off covers the Global line exactly.
  draw_readout(2, 2, 0);
  EXPECT_TRUE(text_at(1, 2, "Register   :  2    "));
  // Columns 2 to 20 end at pixel 159; the fixed width lets one readout cover the one before it.
  EXPECT_TRUE(filled(160, 0, 639, 63, 0)) << "nothing right of the readout";
}

TEST_F(ScreenTest, PanelFrameTextsAndRestore) {
  draw_bars();
  draw_pointer(14, 15);
  const std::vector<uint8_t> before = picture();
  command_panel(0);
  // Frames of colours 14 and 6 around a black inside.
  EXPECT_TRUE(outline(440, 265, 630, 470, 14));
  // Two nested frames: colour 14 is four pixels thick from x = 440, colour 6 three pixels from
  // 444, and the inside begins at 447.
  EXPECT_TRUE(filled(440, 265, 443, 470, 14));
  EXPECT_TRUE(outline(444, 269, 626, 466, 6));
  EXPECT_TRUE(filled(444, 269, 446, 466, 6));
  EXPECT_TRUE(outline(447, 272, 623, 463, 0));
  EXPECT_EQ(pixel(439, 300), before[300 * 640 + 439]);
  EXPECT_EQ(pixel(631, 300), before[300 * 640 + 631]);
  const std::vector<std::string> lines = {" * * * COMMANDS * * *",
                                          "'H' Hue",
                                          "'L' Lightness",
                                          "'S' Saturation",
                                          "\x18 \x19 Inc/Dec Variable",
                                          "<-> Change Register",
                                          "'G' Global (toggle)",
                                          "'M' Magnitude (toggle)",
                                          "'R' Read File",
                                          "'W' Write File",
                                          "'X' Reset Palette",
                                          "'Q' Quit"};
  // Twelve rows from row 18 take y 272 to 463, exactly the height inside the frames, and column 57
  // begins at x = 448.
  for (size_t k = 0; k < lines.size(); ++k)
    EXPECT_TRUE(text_at(18 + static_cast<int>(k), 57, lines[k])) << lines[k];
  command_panel(1);
  EXPECT_EQ(picture(), before);
  // Removing twice, or an unknown mode, changes nothing.
  command_panel(1);
  command_panel(7);
  EXPECT_EQ(picture(), before);
}

TEST_F(ScreenTest, WindowFramesRestoreAndColoursKept) {
  draw_bars();
  gr_setcolor(3);
  // The block begins above the window's top edge at 400, so part of it and the text line are
  // covered while row 399 must stay visible.
  gr_rectangle(GR_FILL, 100, 390, 300, 479);
  gr_settextposition(29, 10);
  gr_outtext("under the window");
  const std::vector<uint8_t> before = picture();
  // Set after the picture was taken and unlike the frame colours 9 and 8, so a colour that is not
  // put back shows in the checks below.
  gr_setcolor(5);
  gr_settextcolor(12);
  message_window(message::open, 0);
  EXPECT_TRUE(outline(0, 400, 639, 479, 9));
  EXPECT_TRUE(filled(0, 400, 3, 479, 9));
  EXPECT_TRUE(outline(4, 404, 635, 475, 8));
  EXPECT_TRUE(filled(4, 404, 6, 475, 8));
  EXPECT_TRUE(filled(7, 407, 632, 472, 0));
  EXPECT_EQ(pixel(150, 399), 3);
  std::snprintf(line_buffer, sizeof line_buffer, "Load file name");
  message_window(message::show, message::caller_text);
  message_window(message::show, message::caller_prompt);
  EXPECT_EQ(gr_getcolor(), 5);
  EXPECT_EQ(gr_gettextcolor(), 12);
  message_window(message::close, 0);
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(gr_getcolor(), 5);
  EXPECT_EQ(gr_gettextcolor(), 12);
}

struct MessageCase {
  int number;
  int text_row;  // 0: no text line
  std::string text;
  int prompt_row;  // 0: no prompt
  int beeps;       // divisor-1331 sounds: tone 1 one, tone 2 two
};

TEST_F(ScreenTest, NumberedMessagesRowsPromptsAndTones) {
  // Questions put their text on row 27 and the prompt on row 28; the fixed notices use row 28 and
  // sound tone 2.
  const MessageCase cases[] = {
      {message::caller_text, 27, "Palette descriptor", 0, 1},
      {message::not_palette_file, 28, "File not palette type (" + glyph + " to continue).", 0, 2},
      {message::replace_or_modify_file, 27, "Replace (0) or Modify (1) FILE.", 28, 1},
      {message::append_or_replace_record, 27, "Append (0) or Replace (1) PAL RECORD.", 28, 1},
      {message::bad_descriptor, 28, "Bad palette descriptor.", 0, 2},
      {message::file_missing, 28, "File does not exist (" + glyph + " to continue).", 0, 2},
      {message::file_too_large, 28, "File size > 64k (" + glyph + " to continue).", 0, 2},
      {message::cannot_write, 28, "File cannot be written (" + glyph + " to continue).", 0, 2},
  };
  message_window(message::open, 0);
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.number);
    // Something on every row first: the message must clear it.
    std::snprintf(line_buffer, sizeof line_buffer, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
    message_window(message::show, message::caller_text);
    std::snprintf(line_buffer, sizeof line_buffer, "%s", c.text.c_str());
    // The filler line sounded a tone of its own, so the log is emptied after it.
    tones().clear();
    message_window(message::show, static_cast<int16_t>(c.number));
    EXPECT_TRUE(text_at(c.text_row, 3, c.text));
    EXPECT_EQ(tones(), std::vector<uint16_t>(static_cast<size_t>(c.beeps), 1331));
    for (int row : {27, 28, 29}) {
      if (row == c.text_row) {
        // Text begins at column 3, which is x = 16, and each character takes 8 pixels; the row
        // must be black from the cell after the last character on.
        EXPECT_TRUE(filled(16 + 8 * static_cast<int>(c.text.size()), (row - 1) * 16, 632, row * 16 - 1, 0))
            << "rest of row " << row;
      } else if (row == c.prompt_row) {
        EXPECT_TRUE(text_at(row, 3, "?_"));
        EXPECT_TRUE(filled(32, (row - 1) * 16, 632, row * 16 - 1, 0)) << "rest of row " << row;
      } else {
        EXPECT_TRUE(filled(7, (row - 1) * 16, 632, std::min(row * 16 - 1, 472), 0)) << "row " << row;
      }
    }
  }
  message_window(message::close, 0);
}

TEST_F(ScreenTest, PromptOnlyRequestAddsToTheTextWithoutATone) {
  message_window(message::open, 0);
  std::snprintf(line_buffer, sizeof line_buffer, "Save file name");
  tones().clear();
  message_window(message::show, message::caller_text);
  // caller_prompt leaves the text above it in place and is silent, so that it can follow
  // caller_text.
  message_window(message::show, message::caller_prompt);
  EXPECT_TRUE(text_at(27, 3, "Save file name"));
  EXPECT_TRUE(text_at(28, 3, "?_"));
  EXPECT_EQ(tones(), std::vector<uint16_t>{1331}) << "one tone 1 and no second tone";
  // The text position is left right after the prompt, where a typed answer continues.
  EXPECT_EQ(gr_gettextposition().row, 28);
  EXPECT_EQ(gr_gettextposition().col, 5);
  // A message after the prompt replaces both lines.
  message_window(message::show, message::replace_or_modify_file);
  EXPECT_TRUE(text_at(27, 3, "Replace (0) or Modify (1) FILE."));
  EXPECT_TRUE(text_at(28, 3, "?_"));
  EXPECT_TRUE(filled(32, 432, 632, 447, 0));
  message_window(message::close, 0);
}

TEST_F(ScreenTest, UnknownMessageNumbersAndModesDrawNothing) {
  message_window(message::open, 0);
  const std::vector<uint8_t> open = picture();
  tones().clear();
  for (int n : {0, 8, -3, 100}) message_window(message::show, static_cast<int16_t>(n));
  // A valid message number goes with the unknown modes, so the mode alone must be what keeps the
  // screen unchanged.
  message_window(message::close + 1, message::not_palette_file);
  message_window(message::open - 1, message::not_palette_file);
  EXPECT_EQ(picture(), open);
  EXPECT_TRUE(tones().empty());
  message_window(message::close, 0);
}

TEST_F(ScreenTest, OverlongCallerTextStaysWithinTheBuffer) {
  message_window(message::open, 0);
  // A buffer filled to its last byte without a terminator.
  for (char& c : line_buffer) c = 'A';
  message_window(message::show, message::caller_text);
  // From column 3 to column 80 there are 78 cells, so no more of the buffer can be shown on the
  // row.
  EXPECT_TRUE(text_at(27, 3, std::string(78, 'A')));
  message_window(message::close, 0);
  // line_buffer is global; without a terminator a later test that reads it as a string could run
  // past its end.
  line_buffer[0] = '\0';
}

}  // namespace

namespace {

void* no_memory(size_t) { return nullptr; }

TEST_F(ScreenTest, WithoutMemoryOverlaysAreDrawnAndClearedOnRemoval) {
  struct Case {
    const char* name;
    void (*open)();
    void (*close)();
    int x1, y1, x2, y2;  // the area covered
  };
  // The cleared area is made of whole 8x16 text cells. For the panel that is more than its frame
  // of 440,265 to 630,470.
  const Case cases[] = {
      {"panel", [] { command_panel(0); }, [] { command_panel(1); }, 440, 256, 631, 479},
      {"window", [] { message_window(message::open, 0); }, [] { message_window(message::close, 0); }, 0, 400,
       639, 479},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gr_setcolor(5);
    // A screen full of colour 5 makes cleared pixels, which are 0, differ from untouched ones.
    gr_rectangle(GR_FILL, 0, 0, 639, 479);
    const std::vector<uint8_t> before = picture();
    overlay_malloc = no_memory;
    c.open();
    // Put back before the checks, because a failing ASSERT_EQ leaves the test at once and later
    // tests would run without memory.
    overlay_malloc = dos_malloc;
    EXPECT_NE(picture(), before) << "drawn without saving";
    // With nothing saved there is no picture to put back, so closing blanks the area and must
    // leave the rest of the screen alone.
    c.close();
    const std::vector<uint8_t> after = picture();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool covered = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        ASSERT_EQ(after[y * 640 + x], covered ? 0 : before[y * 640 + x]) << x << "," << y;
      }
  }
}

}  // namespace
