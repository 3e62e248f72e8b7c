// The video BIOS calls around the colour routine, for programs that link
// libhlsdac: set a mode, read a colour register back.
#include "lib/hlsdac_vga.h"

#include "pc/dos_regs.h"

namespace {

constexpr int video_bios = 0x10;
constexpr uint8_t set_mode = 0x00;
constexpr uint8_t get_mode = 0x0F;
constexpr uint16_t read_colour_register = 0x1015;

}  // namespace

extern "C" int16_t hlsdac_set_video_mode(int16_t mode) {
  REGS regs{};
  regs.h.ah = set_mode;
  regs.h.al = static_cast<uint8_t>(mode);
  int86(video_bios, &regs, &regs);
  regs = REGS{};
  regs.h.ah = get_mode;
  int86(video_bios, &regs, &regs);
  return regs.h.al;
}

extern "C" void hlsdac_read_colour_register(int16_t reg, int16_t* red, int16_t* green, int16_t* blue) {
  REGS regs{};
  regs.x.ax = read_colour_register;
  regs.x.bx = static_cast<uint16_t>(reg & 0xFF);
  int86(video_bios, &regs, &regs);
  if (red) *red = regs.h.dh;
  if (green) *green = regs.h.ch;
  if (blue) *blue = regs.h.cl;
}
