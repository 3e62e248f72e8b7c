// The character-cell metrics of the screens the programs draw on, and the
// index of the one in use.
#pragma once
#include <cstdint>

struct DisplayMetrics {
  int16_t last_free_row;  // last text row (from 0) above the message window
  int16_t cell_width;     // pixels
  int16_t cell_height;    // pixels
};

extern const DisplayMetrics display_metrics[2];
// 0 until the editor has confirmed its 8x16 graphics mode, then 1.
extern int16_t display_type;
