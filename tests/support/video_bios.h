// Palette set-up through the video BIOS, as a program would do it: one
// palette register pointed at a DAC register, one DAC register's colour.
#pragma once
#include <cstdint>

#include "pc/dos_regs.h"

namespace support {

// INT 10h AX=1000h: palette register `reg` shows DAC register `dac_register`.
inline void point_palette_register(int reg, int dac_register) {
  REGS regs{};
  regs.x.ax = 0x1000;
  regs.h.bl = static_cast<uint8_t>(reg);
  regs.h.bh = static_cast<uint8_t>(dac_register);
  int86(0x10, &regs, &regs);
}

// INT 10h AX=1010h: DAC register `reg` gets the 6-bit colour (red, green, blue).
inline void set_dac(int reg, int red, int green, int blue) {
  REGS regs{};
  regs.x.ax = 0x1010;
  regs.x.bx = static_cast<uint16_t>(reg);
  regs.h.dh = static_cast<uint8_t>(red);
  regs.h.ch = static_cast<uint8_t>(green);
  regs.h.cl = static_cast<uint8_t>(blue);
  int86(0x10, &regs, &regs);
}

}  // namespace support
