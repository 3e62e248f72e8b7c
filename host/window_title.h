// The window's title while the mouse pointer is over the picture: the
// colour under it as the VGA forms it (palette register, DAC register, the
// DAC's 6-bit values and their 8-bit hex form). The program sees nothing of
// it; it is the host's own look at the display.
#pragma once
#include <string>

#include "pc/machine.h"

namespace host {

struct ColourUnder {
  // The palette register the pixel's colour value selects; none in the
  // 256-colour mode, whose pixels name the DAC register themselves.
  bool has_register = false;
  int reg = 0;
  int dac = 0;
  pc::Rgb6 rgb6;
};

// The colour at pixel (x, y) of the current mode's picture, `width` by
// `height` as the screen renderer draws it; false outside it.
bool colour_under(const pc::Machine& machine, int width, int height, int x, int y, ColourUnder& out);

// "TINTA  reg 5 → DAC 5  (31,15,20)  #7D3D51"; without a palette register
// "TINTA  DAC 5  (31,15,20)  #7D3D51".
std::string colour_title(const std::string& program, const ColourUnder& colour);

}  // namespace host
