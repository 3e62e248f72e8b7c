// The colour under the mouse pointer: the pixel's colour value read from
// video memory (or the text screen through the font), then the palette
// register, the DAC register and the DAC's colour it leads to.
#include "host/window_title.h"

#include <cstdio>

#include "pc/screen_render.h"

namespace host {
namespace {

constexpr int cell_width = 8, cell_lines = 16;
// The colour values of the text screen's characters and background
// (attribute 07h).
constexpr int character_colour = 7, background_colour = 0;

int planar_value(const pc::Vga& vga, int width, int x, int y) {
  const uint32_t planes = vga.planes_at(static_cast<uint16_t>(y * (width / 8) + x / 8));
  const int bit = 7 - x % 8;
  int value = 0;
  for (int p = 0; p < 4; ++p) value |= ((planes >> (8 * p + bit)) & 1) << p;
  return value;
}

int text_value(const pc::Machine& machine, int x, int y) {
  const uint8_t c = machine.text.char_at(y / cell_lines, x / cell_width);
  const bool ink = machine.font.row(c, y % cell_lines) & (0x80 >> (x % cell_width));
  return ink ? character_colour : background_colour;
}

}  // namespace

bool colour_under(const pc::Machine& machine, int width, int height, int x, int y, ColourUnder& out) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const pc::Vga& vga = machine.vga;
  out = ColourUnder{};
  switch (machine.video_bios.mode) {
    case 0x0D:
    case 0x0E:
    case 0x10:
    case 0x12:
      out.has_register = true;
      out.reg = planar_value(vga, width, x, y);
      break;
    case 0x13: {
      // Chain-4: byte o of the picture is plane o & 3 at address o >> 2.
      const int o = y * width + x;
      out.dac = vga.plane_byte(o & 3, static_cast<uint16_t>(o >> 2)) & vga.pel_mask();
      out.rgb6 = vga.dac(out.dac);
      return true;
    }
    default:
      if (x >= pc::TextScreen::columns * cell_width || y >= pc::TextScreen::rows * cell_lines) return false;
      out.has_register = true;
      out.reg = text_value(machine, x, y);
      break;
  }
  out.dac = vga.dac_index_of(out.reg);
  out.rgb6 = vga.dac(out.dac);
  return true;
}

std::string colour_title(const std::string& program, const ColourUnder& colour) {
  char text[96];
  const pc::Rgb6 c = colour.rgb6;
  char where[32];
  if (colour.has_register)
    std::snprintf(where, sizeof where, "reg %d \u2192 DAC %d", colour.reg, colour.dac);
  else
    std::snprintf(where, sizeof where, "DAC %d", colour.dac);
  std::snprintf(text, sizeof text, "%s  (%d,%d,%d)  #%02X%02X%02X", where, c.r, c.g, c.b,
                pc::dac_to_8bit(c.r), pc::dac_to_8bit(c.g), pc::dac_to_8bit(c.b));
  return program + "  " + text;
}

}  // namespace host
