// The colour routine's two ways into the video hardware: reading the current
// video mode and programming one palette register with its DAC colour, both
// through the video BIOS.
#include "colour/palette_access.h"

#include "pc/dos_regs.h"

extern "C" int16_t check_graphics_mode(void) {
  REGS regs{};
  regs.h.ah = 0x0F;  // read current video state
  int86(0x10, &regs, &regs);
  return static_cast<int16_t>(static_cast<int16_t>(regs.h.al) - 18);
}

extern "C" void set_dac_register(int16_t reg, int16_t red, int16_t green, int16_t blue) {
  const uint8_t number = static_cast<uint8_t>(reg);

  // Palette register `reg` selects DAC register `reg`, so that pixels of
  // colour value reg show the colour written next.
  REGS regs{};
  regs.x.ax = 0x1000;
  regs.h.bl = number;
  regs.h.bh = number;
  int86(0x10, &regs, &regs);

  // The DAC register's red, green and blue (BX is the DAC register number).
  regs = REGS{};
  regs.x.ax = 0x1010;
  regs.x.bx = number;
  regs.h.dh = static_cast<uint8_t>(red);
  regs.h.ch = static_cast<uint8_t>(green);
  regs.h.cl = static_cast<uint8_t>(blue);
  int86(0x10, &regs, &regs);
}
