// A palette register's colour as hue, lightness and saturation, each a
// fraction from 0.0 to 1.0, and the sixteen of a palette: the records the
// editor, the palette library files and the palette tool all work on.
#pragma once

struct RegisterHls {
  float hue, lightness, saturation;
};
typedef RegisterHls PaletteTable[16];
