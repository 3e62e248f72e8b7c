// The 640x480 sixteen-colour picture as the VGA's four planes hold it: the
// colour of one pixel, and the whole screen as one colour per pixel.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace support {

// The colour of pixel (x, y), from bit (7 - x % 8) of each plane.
inline int pixel(int x, int y) {
  const pc::Vga& vga = pc::machine().vga;
  const uint16_t offset = static_cast<uint16_t>(y * 80 + x / 8);
  const int bit = 7 - x % 8;
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((vga.plane_byte(p, offset) >> bit) & 1) << p;
  return colour;
}

// The screen as one colour value per pixel, row by row.
using Screen = std::vector<uint8_t>;

inline Screen screen() {
  Screen s(size_t(640) * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) s[size_t(y) * 640 + x] = static_cast<uint8_t>(pixel(x, y));
  return s;
}

}  // namespace support
