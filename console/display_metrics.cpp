// The two character-cell layouts the programs draw with, and the index of
// the one in use.
#include "console/display_metrics.h"

// Record 0: 8x14 cells with the message window below row 19; record 1: the
// 8x16 cells of the 640x480 mode, message window below row 24.
const DisplayMetrics display_metrics[2] = {{19, 8, 14}, {24, 8, 16}};
int16_t display_type = 0;
