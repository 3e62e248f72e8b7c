// The graphics library's drawing state, which the machine owns, so that its
// reset starts the library afresh.
#pragma once

namespace pc {

// As on a PC just started: colour 15, text colour 15, pen (0, 0), text
// position 1, 1.
struct GraphState {
  short colour = 15;
  short text_colour = 15;
  short pen_x = 0, pen_y = 0;
  short text_row = 1, text_col = 1;
};

}  // namespace pc
