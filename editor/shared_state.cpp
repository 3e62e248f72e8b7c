// The editor's program-wide state: the palette table, the video mode found
// at start-up and the shared text buffer.
#include "editor/shared_state.h"

PaletteTable palette_table = {};
int16_t saved_video_mode = 0;
char line_buffer[80] = {};
