// The frame display module: one far entry that parses a stored frame's
// tagged header, sets the sixteen-colour mode and palette the frame asks
// for, clears the screen, and decodes the frame's run-length-coded or
// XOR-delta bit planes straight into video memory.
#pragma once
#include <cstdint>

#include "frame/frame_format.h"
#include "pc/far_pointer.h"

// Calls function `code` (frame/frame_format.h) on `frame`. Codes below 32
// parse the frame's header first; the draws of a full frame use the state
// of the last parse and read `frame` only for the plane data; a delta frame
// is drawn from `frame` itself. No read goes past frame.size bytes: a frame
// whose bytes end early is used as far as it goes. Returns the query's
// value, 0, or a status (1 no tags, 2 a tag number below 0x100, 99 a code
// not in the table or a frame kind neither full nor delta).
uint16_t frame_display(FarPtr frame, uint16_t code);

// Puts the module's state back as it is at program start: no header parsed,
// no current mode.
void frame_display_reset(void);
