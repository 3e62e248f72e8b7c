// The frame display module's companion: follows the palettes of a sequence
// of frames and reloads the colour registers when the palette changes from
// one frame to the next.
#pragma once
#include <cstdint>

#include "frame/frame_format.h"
#include "pc/far_pointer.h"

// Set by the program that calls the routine: the frames, by frame number
// (null until it sets them), and the switch.
extern FarPtr* frame_table;
extern int16_t palette_reset_switch;  // nonzero: a frame without a palette publishes null
// Where the routine publishes the palette of the last frame looked at.
extern FarPtr current_palette_ptr;

// The routine's own copy of the palette it recorded last.
extern uint8_t saved_palette[frame::palette_bytes];

// Mode 0 records the palette of frame `frame_number` in saved_palette;
// mode 1 records it and, when it differs from the one recorded before,
// clears the screen and loads it into the colour registers that palette
// registers 0 to 15 select; other modes do nothing and return the mode.
// A frame whose palette does not lie wholly within its bytes counts as a
// frame without one. A frame without one leaves saved_palette and the
// screen alone; with palette_reset_switch set it publishes a null palette.
int16_t sync_frame_palette(int16_t mode, uint16_t frame_number);
