// The editor's program-wide state that its screen, its overlays and the
// palette file commands share.
#pragma once
#include <cstdint>

#include "colour/register_hls.h"

extern PaletteTable palette_table;
extern int16_t saved_video_mode;
// The shared 80-character text buffer: whoever writes it last owns it.
extern char line_buffer[80];

// File name buffers hold the longest name the text entry field can give.
constexpr int file_name_size = 33;
