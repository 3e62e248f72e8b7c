// The record selection list: a framed box above the message window showing
// the file, the number of records and a scrolling window of three
// descriptors with a highlight frame.
#include "palfile/record_list.h"

#include <cstdio>
#include <cstring>

#include "console/display_metrics.h"
#include "console/keys.h"
#include "console/tones.h"
#include "editor/overlays.h"
#include "editor/shared_state.h"
#include "palfile/library.h"
#include "pc/dos_memory.h"
#include "pc/graph.h"
#include "pc/key_codes.h"

namespace {

// Saves the screen under the box, paints the frame and the fixed lines, then alternates between
// drawing the visible descriptors and waiting for a key until Enter puts the screen back. Row i
// shows record_names[top + i], so top scrolls the window and cursor picks a row within it.
// scan_records must have filled record_names first, and line_buffer is overwritten along the way.
constexpr int list_rows = 3;
constexpr int list_width = 32;
// The box's inner area holds 32 cells from column 2 on; longer lines are cut
// so that nothing is drawn outside the area the box puts back.
constexpr size_t box_text_width = 32;

void write_at(short row, short col, const char* text) {
  gr_settextposition(row, col);
  gr_outtext(text);
}

}  // namespace

void choose_record(int16_t mode, const char* file_name, int16_t count, int16_t* chosen) {
  const DisplayMetrics& m = display_metrics[display_type];
  const short w = m.cell_width, h = m.cell_height;
  // Pixel rows count from 0 and text rows from 1, so the box covers text rows 18 to 24; with cells
  // of 8 by 16 it spans x 0 to 271 and y 272 to 383.
  const short x1 = 0, y1 = static_cast<short>(17 * h), x2 = static_cast<short>(34 * w - 1),
              y2 = static_cast<short>(24 * h - 1);
  if (count < 0) count = 0;
  if (count > record_capacity) count = record_capacity;

  long size = gr_imagesize(x1, y1, x2, y2);
  // Without memory for the image the list still works; Enter then fills the box area with colour 0
  // instead of restoring it.
  void* image = size > 0 ? dos_malloc(static_cast<size_t>(size)) : nullptr;
  if (image) gr_getimage(x1, y1, x2, y2, image);

  gr_setcolor(9);
  gr_rectangle(GR_FILL, x1, y1, x2, y2);
  gr_setcolor(8);
  gr_rectangle(GR_FILL, x1 + 4, y1 + 4, x2 - 4, y2 - 4);
  gr_setcolor(0);
  gr_rectangle(GR_FILL, x1 + 7, y1 + 7, x2 - 7, y2 - 7);

  std::snprintf(line_buffer, sizeof line_buffer, "File: %s", file_name);
  line_buffer[box_text_width] = 0;
  write_at(19, 2, line_buffer);
  std::snprintf(line_buffer, sizeof line_buffer, "Number of Palette Defintions:%3d", count);
  write_at(20, 2, line_buffer);

  // line_buffer carries the prompt to message_window, so this has to wait until the file and count
  // lines are drawn.
  std::snprintf(line_buffer, sizeof line_buffer, "%s",
                mode == 0 ? "Select a palette to replace" : "Select a palette to load");
  message_window(message::show, message::caller_text);

  int16_t top = 0, cursor = 0;
  const short x_left = static_cast<short>(w - 1), x_right = static_cast<short>(32 * w + w - 1);
  char blanks[list_width + 1];
  for (;;) {
    int16_t visible = min_int(count, list_rows);
    for (int16_t i = 0; i < visible; ++i) {
      int16_t row = static_cast<int16_t>(20 + i);
      fill_string(blanks, ' ', list_width);
      // Without the blanks the end of a longer descriptor would show behind a shorter one after
      // scrolling.
      write_at(static_cast<short>(row + 1), 2, blanks);
      write_at(static_cast<short>(row + 1), 2, record_names[top + i]);
      // Each visible row loses its frame before the cursor row gets one, so the old highlight goes
      // when the cursor moves.
      erase_row_frame(row, x_left, x_right);
      if (i == cursor) {
        gr_setcolor(15);
        gr_rectangle(GR_BORDER, x_left, static_cast<short>(row * h), x_right,
                     static_cast<short>(row * h + h - 1));
      }
    }
    for (int16_t i = visible; i < list_rows; ++i) {
      fill_string(blanks, ' ', list_width);
      write_at(static_cast<short>(21 + i), 2, blanks);
    }
    for (;;) {
      int16_t code;
      if (read_key(&code)) {
        if (code == scan::up)
          list_step(1, count, visible, &cursor, &top);
        else if (code == scan::down)
          list_step(0, count, visible, &cursor, &top);
        break;  // any extended key redraws
      }
      // With top at 4 and cursor at 2 the caller gets record 6, counted from 0.
      if (code == key::enter) {
        *chosen = static_cast<int16_t>(top + cursor);
        if (image) {
          gr_putimage(x1, y1, image);
          dos_free(image);
        } else {
          short was = gr_setcolor(0);
          gr_rectangle(GR_FILL, x1, y1, x2, y2);
          gr_setcolor(was);
        }
        return;
      }
      play_tone(tone_refusal);
    }
  }
}
