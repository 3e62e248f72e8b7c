// The reset of the graphics library's drawing state, which the machine calls
// whenever it starts afresh.
#pragma once

namespace pc {

// Back to the state of a PC just started in text mode 3: colour 15, text
// colour 15, pen (0, 0), text position 1, 1.
void graph_reset();

}  // namespace pc
