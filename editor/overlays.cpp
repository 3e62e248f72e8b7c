// The command panel at the lower right, and the message window along the
// bottom with the editor's numbered messages. Both save the screen area they
// cover and put it back when they go.
#include "editor/overlays.h"

#include <cstdlib>
#include <cstring>

#include "console/display_metrics.h"
#include "console/tones.h"
#include "editor/shared_state.h"
#include "pc/dos_memory.h"
#include "pc/graph.h"

void* (*overlay_malloc)(size_t size) = dos_malloc;

namespace {

// The image of a screen rectangle kept while an overlay covers it. When no
// memory could be had the overlay is drawn anyway and the area is cleared
// with colour 0 on removal.
struct SavedArea {
  bool up = false;
  short x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void* image = nullptr;
};

void save_area(SavedArea& area, short x1, short y1, short x2, short y2) {
  area.x1 = x1;
  area.y1 = y1;
  area.x2 = x2;
  area.y2 = y2;
  area.image = nullptr;
  const long size = gr_imagesize(x1, y1, x2, y2);
  if (size > 0) area.image = overlay_malloc(static_cast<size_t>(size));
  if (area.image) gr_getimage(x1, y1, x2, y2, area.image);
  area.up = true;
}

void restore_area(SavedArea& area) {
  if (area.image) {
    gr_putimage(area.x1, area.y1, area.image);
    dos_free(area.image);
    area.image = nullptr;
  } else {
    const short previous = gr_setcolor(0);
    gr_rectangle(GR_FILL, area.x1, area.y1, area.x2, area.y2);
    gr_setcolor(previous);
  }
  area.up = false;
}

void fill(short colour, short x1, short y1, short x2, short y2) {
  gr_setcolor(colour);
  gr_rectangle(GR_FILL, x1, y1, x2, y2);
}

const DisplayMetrics& cells() { return display_metrics[display_type]; }

// ---- command panel ----

const char* const panel_lines[12] = {
    " * * * COMMANDS * * *",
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
    "'Q' Quit",
};

SavedArea panel;

void draw_panel() {
  const short w = cells().cell_width;
  const short h = cells().cell_height;
  if (!panel.up)
    save_area(panel, static_cast<short>(55 * w), static_cast<short>(16 * h), static_cast<short>(79 * w - 1),
              static_cast<short>(30 * h - 1));
  const short x1 = static_cast<short>(56 * w - 1);
  const short y1 = static_cast<short>(17 * h);
  const short x2 = static_cast<short>(x1 + 22 * w);
  const short y2 = static_cast<short>(29 * h - 1);
  const short outer = static_cast<short>(w - 1);
  const short middle = static_cast<short>((w - 1) / 2);
  fill(14, static_cast<short>(x1 - outer), static_cast<short>(y1 - outer), static_cast<short>(x2 + outer),
       static_cast<short>(y2 + outer));
  fill(6, static_cast<short>(x1 - middle), static_cast<short>(y1 - middle), static_cast<short>(x2 + middle),
       static_cast<short>(y2 + middle));
  fill(0, x1, y1, x2, y2);

  gr_settextcolor(15);
  char text[24];
  for (short k = 0; k < 12; ++k) {
    std::strncpy(text, panel_lines[k], sizeof text - 1);
    text[sizeof text - 1] = '\0';
    gr_settextposition(static_cast<short>(18 + k), 57);
    gr_outtext(text);
  }
}

// ---- message window ----

#define ENTER_GLYPH "\x11\xD9"

const char* const message_texts[] = {
    "File not palette type (" ENTER_GLYPH " to continue).",
    "Replace (0) or Modify (1) FILE.",
    "Append (0) or Replace (1) PAL RECORD.",
    "Bad palette descriptor.",
    "File does not exist (" ENTER_GLYPH " to continue).",
    "File size > 64k (" ENTER_GLYPH " to continue).",
    "File cannot be written (" ENTER_GLYPH " to continue).",
};

struct MessageLayout {
  int16_t number;
  int16_t lines;
  int16_t first_text;  // index into message_texts; unused for negative numbers
  int16_t window_row;  // 1 or 2, counted from the window's top row
  int16_t tone;        // 0: none
  bool prompt;         // "?_" on the row after the text
};

const MessageLayout message_layouts[] = {
    {message::caller_text, 1, 0, 1, tone_prompt, false},
    {message::caller_prompt, 0, 0, 2, 0, true},
    {message::not_palette_file, 1, 0, 2, tone_refusal, false},
    {message::replace_or_modify_file, 1, 1, 1, tone_prompt, true},
    {message::append_or_replace_record, 1, 2, 1, tone_prompt, true},
    {message::bad_descriptor, 1, 3, 2, tone_refusal, false},
    {message::file_missing, 1, 4, 2, tone_refusal, false},
    {message::file_too_large, 1, 5, 2, tone_refusal, false},
    {message::cannot_write, 1, 6, 2, tone_refusal, false},
};

const MessageLayout* find_layout(int16_t number) {
  for (const MessageLayout& layout : message_layouts)
    if (layout.number == number) return &layout;
  return nullptr;
}

SavedArea window;

// The window's corners for the current cells: the bottom five text rows.
void window_rect(short& x1, short& y1, short& x2, short& y2) {
  const short w = cells().cell_width;
  const short h = cells().cell_height;
  const short t = static_cast<short>(cells().last_free_row + 1);
  x1 = 0;
  x2 = static_cast<short>(80 * w - 1);
  y1 = static_cast<short>(t * h);
  y2 = static_cast<short>((t + 5) * h - 1);
}

void open_window() {
  short x1, y1, x2, y2;
  window_rect(x1, y1, x2, y2);
  if (window.up) {
    // Already open: start again on a clean inside, keeping the first image.
    fill(0, static_cast<short>(x1 + 7), static_cast<short>(y1 + 7), static_cast<short>(x2 - 7),
         static_cast<short>(y2 - 7));
    return;
  }
  save_area(window, x1, y1, x2, y2);
  fill(9, x1, y1, x2, y2);
  fill(8, static_cast<short>(x1 + 4), static_cast<short>(y1 + 4), static_cast<short>(x2 - 4),
       static_cast<short>(y2 - 4));
  fill(0, static_cast<short>(x1 + 7), static_cast<short>(y1 + 7), static_cast<short>(x2 - 7),
       static_cast<short>(y2 - 7));
}

void show_message(int16_t number) {
  const MessageLayout* layout = find_layout(number);
  if (!layout) return;  // only the numbers of the table are shown
  short x1, y1, x2, y2;
  window_rect(x1, y1, x2, y2);
  if (number != message::caller_prompt)
    fill(0, static_cast<short>(x1 + 7), static_cast<short>(y1 + 7), static_cast<short>(x2 - 7),
         static_cast<short>(y2 - 7));
  gr_settextcolor(15);
  short row = static_cast<short>(cells().last_free_row + 1 + layout->window_row);
  for (int16_t i = 0; i < layout->lines; ++i) {
    gr_settextposition(static_cast<short>(row + 1), 3);
    if (number < 0) {
      // The caller's text; never read past the end of the buffer.
      char text[sizeof line_buffer + 1];
      std::memcpy(text, line_buffer, sizeof line_buffer);
      text[sizeof line_buffer] = '\0';
      gr_outtext(text);
    } else {
      gr_outtext(message_texts[layout->first_text + i]);
    }
    ++row;
  }
  if (layout->prompt) {
    gr_settextposition(static_cast<short>(row + 1), 3);
    gr_outtext("?_");
  }
  if (layout->tone != 0) play_tone(layout->tone);
}

}  // namespace

void reset_overlays(void) {
  panel = SavedArea{};
  window = SavedArea{};
}

void command_panel(int16_t mode) {
  if (mode == 0) {
    draw_panel();
  } else if (mode == 1) {
    if (panel.up) restore_area(panel);
  }
}

void message_window(int16_t mode, int16_t number) {
  if (mode < message::open || mode > message::close) return;
  const short text_colour = gr_gettextcolor();
  const short colour = gr_getcolor();
  if (mode == message::open)
    open_window();
  else if (mode == message::show)
    show_message(number);
  else if (window.up)
    restore_area(window);
  gr_settextcolor(text_colour);
  gr_setcolor(colour);
}
