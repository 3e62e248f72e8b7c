// The editing screen: one colour bar per palette register 1 to 15, the arrow
// over the selected register's bar, and the four-line readout at the top left.
#include "editor/screen.h"

#include <cstdio>
#include <cstring>

#include "editor/shared_state.h"
#include "pc/graph.h"

namespace {

const char register_label[] = "Register   :";
const char global_line[] = "* * * Global * * * ";
const char* const value_labels[3] = {"Hue        :", "Lightness  :", "Saturation :"};
// Where the marker goes in a value label: the last blank before the colon.
constexpr int marker_index = 10;

float value_of(const RegisterHls& reg, int variable) {
  switch (variable) {
    case 0:
      return reg.hue;
    case 1:
      return reg.lightness;
    default:
      return reg.saturation;
  }
}

}  // namespace

void draw_bars(void) {
  for (short i = 1; i <= 15; ++i) {
    gr_setcolor(i);
    gr_rectangle(GR_FILL, static_cast<short>(40 * i - 20), 112, static_cast<short>(40 * i + 19), 239);
  }
}

void draw_pointer(int16_t reg, int16_t colour) {
  gr_setcolor(colour);
  const short x0 = static_cast<short>(40 * reg);
  // Two strokes side by side make the arrow two pixels thick.
  for (short x = x0; x <= x0 + 1; ++x) {
    gr_moveto(x, 80);
    gr_lineto(x, 111);
    gr_lineto(static_cast<short>(x + 5), 101);
    gr_moveto(x, 111);
    gr_lineto(static_cast<short>(x - 5), 101);
  }
}

void draw_readout(int16_t reg, int16_t variable, int16_t global) {
  const short previous = gr_settextcolor(15);
  if (reg < 0 || reg > 15) reg = 1;  // only registers of the table can be shown
  if (global)
    std::snprintf(line_buffer, sizeof line_buffer, "%s", global_line);
  else
    std::snprintf(line_buffer, sizeof line_buffer, "%s%3d    ", register_label, reg);
  gr_settextposition(1, 2);
  gr_outtext(line_buffer);

  // The label is copied first so that the marker never alters the constant.
  char label[16];
  for (int j = 0; j < 3; ++j) {
    std::strcpy(label, value_labels[j]);
    if (j == variable) label[marker_index] = '*';
    std::snprintf(line_buffer, sizeof line_buffer, "%s%7.3f", label,
                  static_cast<double>(value_of(palette_table[reg], j)));
    gr_settextposition(static_cast<short>(j + 2), 2);
    gr_outtext(line_buffer);
  }
  gr_settextcolor(previous);
}
