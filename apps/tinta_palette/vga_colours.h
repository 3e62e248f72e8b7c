// The colours the VGA shows for hue, lightness and saturation: hlsdac run on
// a fresh PC in mode 18 and the DAC read back, and the conversions between
// the DAC's 6-bit intensities and the 8-bit ones of today's files.
#pragma once
#include <cstdint>

#include "pc/vga.h"

namespace tinta_palette {

using pc::Rgb6;

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

inline bool same_colour(const Rgb6& a, const Rgb6& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// 6 bits to 8 as the PC's display does (to the nearest); 8 bits to 6 to the
// nearest, so that 6 to 8 to 6 gives back every value.
Rgb8 to_rgb8(Rgb6 c);
Rgb6 to_rgb6(Rgb8 c);
uint8_t to_6bit(uint8_t v8);

// Resets the PC to a fresh one (drive C on `drive_dir` when it is not
// empty) and sets mode 18, where hlsdac works.
void start_pc(const char* drive_dir = nullptr);

// hlsdac for one register on the PC that start_pc made: its result code, and
// the colour that pixels of that register then show in `shown`.
int16_t run_hlsdac(int16_t reg, float lightness, float hue, float saturation, Rgb6* shown);

}  // namespace tinta_palette
