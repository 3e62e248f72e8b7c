// Turning the emulated display into an RGB picture: the planes, the linear
// 256-colour memory or the text screen, through the attribute palette and
// the DAC, as the monitor would show them.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
};

// A 6-bit DAC intensity as an 8-bit one, rounded to the nearest.
constexpr uint8_t dac_to_8bit(uint8_t v6) { return static_cast<uint8_t>(((v6 & 0x3F) * 255 + 31) / 63); }

// The picture of the current video mode: 640x480 in mode 12h, 640x350 in
// 10h, 640x200 in 0Eh, 320x200 in 0Dh and 13h, 640x400 in the text modes
// (the text screen in the 8x16 font, light grey on black).
void render_screen(const Machine& machine, Picture& picture);

// The size of the picture render_screen draws in video mode `mode`.
void picture_size(int mode, int& width, int& height);

}  // namespace pc
