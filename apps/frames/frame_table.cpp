// The variables the palette companion expects from the program that links
// it: the frame tool's table of frames and its switch, and the published
// palette.
#include "console/frame_palette.h"

FarPtr* frame_table = nullptr;
int16_t palette_reset_switch = 0;
FarPtr current_palette_ptr{};
