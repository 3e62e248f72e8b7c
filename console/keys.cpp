// Keyboard reading with extended keys, the two-key question, and the small
// helpers of the record list and the text entry field.
#include "console/keys.h"

#include "console/display_metrics.h"
#include "console/tones.h"
#include "console/typed_input.h"
#include "pc/dos_console.h"
#include "pc/graph.h"
#include "pc/key_codes.h"

int16_t read_key(int16_t* code) {
  *code = static_cast<int16_t>(getch());
  if (*code != key::extended_prefix) return 0;
  // An extended key: the 0 is followed by the key's scan code.
  *code = static_cast<int16_t>(getch());
  return 1;
}

int16_t ask_choice(int16_t first_key, int16_t second_key) {
  for (;;) {
    int16_t code = 0;
    read_key(&code);  // extended or not, only the code counts
    code = static_cast<int16_t>(upcase_char(code));
    if (code == first_key) return -1;
    if (code == second_key) return 0;
    play_tone(tone_refusal);
  }
}

void erase_row_frame(int16_t row, int16_t x_left, int16_t x_right) {
  const int h = display_metrics[display_type].cell_height;
  const int top = row * h;
  const int bottom = top + h - 1;
  const short previous = gr_getcolor();
  gr_setcolor(0);
  gr_rectangle(GR_BORDER, x_left, static_cast<short>(top), x_right, static_cast<short>(bottom));
  gr_setcolor(previous);
}

void fill_string(char* buffer, char fill, uint16_t fill_count) {
  for (uint16_t i = 0; i < fill_count; ++i) buffer[i] = fill;
  buffer[fill_count] = '\0';
}

void list_step(int16_t up, int16_t total, int16_t visible, int16_t* cursor, int16_t* top) {
  if (up) {
    if (*cursor > 0)
      --*cursor;
    else if (*top > 0)
      --*top;  // scroll: the highlight stays on the first row
    else
      play_tone(tone_refusal);
  } else {
    if (*cursor < visible - 1)
      ++*cursor;
    else if (*top < total - visible)
      ++*top;  // scroll: the highlight stays on the last row
    else
      play_tone(tone_refusal);
  }
}

int16_t min_int(int16_t a, int16_t b) { return b < a ? b : a; }
int16_t max_int(int16_t a, int16_t b) { return b > a ? b : a; }
