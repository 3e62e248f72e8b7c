// The screen renderer: one colour table per frame, then eight pixels per
// byte column of the planes, or one cell row per glyph byte of the text.
#include "pc/screen_render.h"

#include <array>
#include <cstring>

namespace pc {

namespace {

uint32_t rgb_of(Rgb6 c) {
  return static_cast<uint32_t>(dac_to_8bit(c.r)) << 16 | static_cast<uint32_t>(dac_to_8bit(c.g)) << 8 |
         dac_to_8bit(c.b);
}

// spread[b]: the eight bits of plane byte b as one bit in each of eight
// nibbles, leftmost pixel in the lowest nibble.
constexpr std::array<uint32_t, 256> make_spread() {
  std::array<uint32_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i)
      if (b & (0x80 >> i)) table[b] |= 1u << (4 * i);
  return table;
}
constexpr std::array<uint32_t, 256> spread = make_spread();

// Eight pixels of a byte column come from the four plane bytes as eight
// colour nibbles; each byte of those, two pixels, is one lookup of both
// pixels' colours, written as one 64-bit store.
void render_planar(const Vga& vga, int width, int height, Picture& picture) {
  std::array<uint32_t, 16> colours;
  for (int v = 0; v < 16; ++v) colours[v] = rgb_of(vga.colour_of(v));
  std::array<uint64_t, 256> pairs;
  for (int b = 0; b < 256; ++b) pairs[b] = colours[b & 15] | uint64_t(colours[b >> 4]) << 32;
  const uint8_t *p0 = vga.plane(0), *p1 = vga.plane(1), *p2 = vga.plane(2), *p3 = vga.plane(3);
  const int columns = width / 8 * height;
  uint32_t* out = picture.rgb.data();
  for (int c = 0; c < columns; ++c, out += 8) {
    const uint32_t nibbles = spread[p0[c]] | spread[p1[c]] << 1 | spread[p2[c]] << 2 | spread[p3[c]] << 3;
    const uint64_t two[4] = {pairs[nibbles & 0xFF], pairs[(nibbles >> 8) & 0xFF],
                             pairs[(nibbles >> 16) & 0xFF], pairs[nibbles >> 24]};
    std::memcpy(out, two, sizeof two);
  }
}

// Chain-4: byte o of the linear picture is plane o & 3 at address o >> 2.
// The pixel byte goes to the DAC through the pel mask.
void render_linear(const Vga& vga, Picture& picture) {
  std::array<uint32_t, 256> colours;
  for (int v = 0; v < 256; ++v) colours[v] = rgb_of(vga.dac(v & vga.pel_mask()));
  uint32_t* out = picture.rgb.data();
  for (int o = 0; o < 320 * 200; ++o) out[o] = colours[vga.plane_byte(o & 3, static_cast<uint16_t>(o >> 2))];
}

void render_text(const Machine& machine, Picture& picture) {
  const uint32_t ink = rgb_of(machine.vga.colour_of(7)), paper = rgb_of(machine.vga.colour_of(0));
  const int width = TextScreen::columns * 8;
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int col = 0; col < TextScreen::columns; ++col) {
      const uint8_t c = machine.text.char_at(row, col);
      uint32_t* cell = picture.rgb.data() + size_t(row) * 16 * width + size_t(col) * 8;
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = machine.font.row(c, y);
        uint32_t* out = cell + size_t(y) * width;
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? ink : paper;
      }
    }
  }
}

}  // namespace

void picture_size(int mode, int& width, int& height) {
  width = 640, height = 400;
  switch (mode) {
    case 0x0D:
      width = 320, height = 200;
      break;
    case 0x0E:
      height = 200;
      break;
    case 0x10:
      height = 350;
      break;
    case 0x12:
      height = 480;
      break;
    case 0x13:
      width = 320, height = 200;
      break;
    default:
      break;  // text modes
  }
}

void render_screen(const Machine& machine, Picture& picture) {
  int width = 0, height = 0;
  picture_size(machine.video_bios.mode, width, height);
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(size_t(width) * height);
  switch (machine.video_bios.mode) {
    case 0x0D:
    case 0x0E:
    case 0x10:
    case 0x12:
      render_planar(machine.vga, width, height, picture);
      break;
    case 0x13:
      render_linear(machine.vga, picture);
      break;
    default:
      render_text(machine, picture);
      break;
  }
}

}  // namespace pc
