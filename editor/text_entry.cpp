// The one-line text entry field: 32 cells after the prompt, upper-case
// letters, a caret that blinks every 250 ms, ended by Enter or Esc.
#include "editor/text_entry.h"

#include <cstring>

#include "console/display_metrics.h"
#include "console/keys.h"
#include "console/tones.h"
#include "console/typed_input.h"
#include "editor/shared_state.h"
#include "pc/dos_console.h"
#include "pc/graph.h"
#include "pc/key_codes.h"

namespace {

constexpr int field_size = 32;
constexpr int32_t blink_ms = 250;

// A vertical stroke in pixels, one pixel left of the cell that the next character will fill.
struct Caret {
  short x = 0;
  short top = 0;
  short bottom = 0;
};

void draw_caret(const Caret& caret, short colour) {
  gr_setcolor(colour);
  gr_moveto(caret.x, caret.top);
  gr_lineto(caret.x, caret.bottom);
}

}  // namespace

// Edits line_buffer in place, terminated after each change. Enter on an empty field returns 0,
// just as Esc does.
int16_t enter_text(void) {
  const short w = display_metrics[display_type].cell_width;
  const short h = display_metrics[display_type].cell_height;
  gr_settextcolor(15);
  const TextPosition at = gr_gettextposition();
  const short row = at.row;
  const short col = static_cast<short>(at.col + 1);
  int length = 0;
  line_buffer[0] = '\0';
  short caret_colour = 0;
  Caret caret;
  caret.top = static_cast<short>(h * (row - 1));
  // The caret spans about four fifths of the cell: with h = 16 the product 12.8 is cut to 12.
  caret.bottom = static_cast<short>(caret.top + static_cast<int>(0.8 * h));
  caret.x = static_cast<short>(w * (col - 1) - 1);

  bool redraw = true;
  for (;;) {
    if (redraw) {
      // Erase at the old x before it is moved, or a lit caret would stay behind.
      draw_caret(caret, 0);
      // Text columns count from 1: with w = 8, col = 5 and length = 3, x is 8 * 7 - 1 = 55.
      caret.x = static_cast<short>(w * (col + length - 1) - 1);
      char display[field_size + 1];
      // Blanks across the whole field overwrite a character that backspace has just removed.
      fill_string(display, ' ', field_size);
      std::memcpy(display, line_buffer, static_cast<size_t>(length));
      gr_settextposition(row, col);
      gr_outtext(display);
    }
    redraw = true;

    interval_timer(0, blink_ms);
    while (!kbhit()) {
      if (interval_timer(1, blink_ms)) {
        caret_colour = static_cast<short>(caret_colour == 0 ? 15 : 0);
        draw_caret(caret, caret_colour);
      }
    }

    int16_t code = 0;
    const int16_t extended = read_key(&code);
    const auto c = static_cast<unsigned char>(upcase_char(code & 0xFF));

    if (c == key::backspace) {
      if (length > 0) line_buffer[--length] = '\0';
    } else if (extended) {
      // Cursor and function keys: the insertion point stays at the end.
    } else if (c == key::escape) {
      return 0;
    } else if (c == key::enter) {
      draw_caret(caret, 0);
      return static_cast<int16_t>(length);
    } else if (length >= field_size) {
      play_tone(tone_refusal);
      // The text is unchanged, so the caret keeps its place and its blink state.
      redraw = false;
    } else {
      line_buffer[length++] = static_cast<char>(c);
      // length is at most 32 here, so the text and its terminator fit a file_name_size buffer.
      line_buffer[length] = '\0';
    }
  }
}
