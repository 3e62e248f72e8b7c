// The video BIOS (interrupt 10h): mode set and query, the text cursor, and
// the palette and DAC functions. Like a real BIOS it programs the VGA through
// its ports and clears the screen through video memory.
#include <array>
#include <cstdint>

#include "pc/machine.h"
#include "pc/vga_registers.h"

namespace pc {

namespace {

struct ModeInfo {
  uint8_t mode;
  bool graphics;
  bool vga_only;
  bool colours256;
  uint8_t columns, text_rows;
};

constexpr std::array<ModeInfo, 7> modes{{
    {0x02, false, false, false, 80, 25},
    {0x03, false, false, false, 80, 25},
    {0x0D, true, false, false, 40, 25},
    {0x0E, true, false, false, 80, 25},
    {0x10, true, false, false, 80, 25},
    {0x12, true, true, false, 80, 30},
    {0x13, true, true, true, 40, 25},
}};

const ModeInfo* find_mode(uint8_t mode) {
  for (const ModeInfo& m : modes)
    if (m.mode == mode) return &m;
  return nullptr;
}

// The attribute palette of the sixteen-colour and text modes: the EGA's
// colours in the 64-colour rgbRGB space, brown made from dark yellow.
constexpr std::array<uint8_t, 16> ega_palette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// DAC colour of rgbRGB value `v`: 42 for a primary bit, 21 for a secondary.
Rgb6 ega_colour(int v) {
  auto component = [v](int primary, int secondary) {
    return static_cast<uint8_t>(42 * ((v >> primary) & 1) + 21 * ((v >> secondary) & 1));
  };
  return Rgb6{component(2, 5), component(1, 4), component(0, 3)};
}

// The 256-colour mode's default DAC table.
std::array<Rgb6, 256> default_256_colours() {
  std::array<Rgb6, 256> table{};
  // 0-15: the sixteen CGA colours.
  for (int i = 0; i < 16; ++i) {
    uint8_t bright = (i & 8) ? 21 : 0;
    auto c = [&](int bit) { return static_cast<uint8_t>(((i >> bit) & 1) * 42 + bright); };
    table[i] = Rgb6{c(2), c(1), c(0)};
  }
  table[6] = Rgb6{42, 21, 0};  // brown
  // 16-31: a grey ramp.
  constexpr std::array<uint8_t, 16> greys{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) table[16 + i] = Rgb6{greys[i], greys[i], greys[i]};
  // 32-247: nine hue cycles of 24 steps: three intensities, each at high,
  // middle and low saturation. A cycle walks blue -> magenta -> red ->
  // yellow -> green -> cyan and back to blue, `hi` the full component and
  // `lo` the least one.
  int index = 32;
  constexpr std::array<uint8_t, 3> intensity{63, 28, 16};
  for (uint8_t hi : intensity) {
    // Saturation steps: the least component rises toward the full one.
    const std::array<uint8_t, 3> lows{0,
                                      static_cast<uint8_t>(hi == 63   ? 31
                                                           : hi == 28 ? 14
                                                                      : 8),
                                      static_cast<uint8_t>(hi == 63   ? 45
                                                           : hi == 28 ? 20
                                                                      : 11)};
    for (uint8_t lo : lows) {
      auto between = [&](int quarters) { return static_cast<uint8_t>(lo + ((hi - lo) * quarters + 2) / 4); };
      const std::array<uint8_t, 5> up{lo, between(1), between(2), between(3), hi};
      // Six edges of the colour cube's hue hexagon, four steps each.
      for (int edge = 0; edge < 6; ++edge) {
        for (int step = 0; step < 4; ++step) {
          uint8_t rising = up[step], falling = up[4 - step];
          Rgb6 c;
          switch (edge) {
            case 0:
              c = {rising, lo, hi};
              break;  // blue -> magenta
            case 1:
              c = {hi, lo, falling};
              break;  // magenta -> red
            case 2:
              c = {hi, rising, lo};
              break;  // red -> yellow
            case 3:
              c = {falling, hi, lo};
              break;  // yellow -> green
            case 4:
              c = {lo, hi, rising};
              break;  // green -> cyan
            default:
              c = {lo, falling, hi};
              break;  // cyan -> blue
          }
          table[index++] = c;
        }
      }
    }
  }
  // 248-255 stay black.
  return table;
}

// A DAC block covers at most the 256 registers: a larger count would only
// go round them again, reading or writing far past any table for it.
uint32_t dac_block_count(uint16_t cx) { return cx > 256 ? 256 : cx; }

}  // namespace

// Sets a mode the way the BIOS does: registers through the ports, the
// default palette and DAC, and the screen cleared unless bit 7 asks to keep
// it. The loading of defaults is not reported as program writes.
bool Machine::set_video_mode(uint8_t mode_byte) {
  const uint8_t mode = mode_byte & 0x7F;
  const ModeInfo* info = find_mode(mode);
  if (!info) return false;
  if (info->vga_only && options_.adapter == Adapter::ega) return false;

  vga.set_reporting(false);
  // Sequencer: all planes, planar addressing (chained for 256 colours once
  // the screen is cleared).
  port_out(vga::sequencer_index_port, vga::seq_map_mask);
  port_out(vga::sequencer_data_port, 0x0F);
  port_out(vga::sequencer_index_port, vga::seq_memory_mode);
  port_out(vga::sequencer_data_port, 0x06);
  // Graphics controller: plain writes of CPU data.
  // Indexed by register, set/reset to bit mask.
  const uint8_t graphics_defaults[vga::gc_bit_mask + 1] = {
      0x00,
      0x00,
      0x00,
      vga::function_replace,
      0x00,
      static_cast<uint8_t>(info->colours256 ? vga::gc_mode_256_colour : 0x00),
      static_cast<uint8_t>(info->graphics ? 0x05 : 0x0E),
      0x0F,
      0xFF};
  for (uint8_t i = vga::gc_set_reset; i <= vga::gc_bit_mask; ++i) {
    port_out(vga::graphics_index_port, i);
    port_out(vga::graphics_data_port, graphics_defaults[i]);
  }
  // Attribute controller: palette, mode control, overscan, plane enable,
  // panning, colour select; then the display back on (index bit 5).
  port_in(vga::input_status_1_port);
  for (uint8_t i = 0; i < vga::attr_palette_count; ++i) {
    port_out(vga::attribute_port, i);
    port_out(vga::attribute_port, info->colours256 ? i : ega_palette[i]);
  }
  const uint8_t mode_control = info->colours256 ? 0x41 : info->graphics ? 0x01 : 0x0C;
  // Mode control, overscan, colour plane enable, horizontal pel, colour select.
  const uint8_t attribute_rest[] = {mode_control, 0x00, 0x0F, 0x00, 0x00};
  for (size_t i = 0; i < sizeof attribute_rest; ++i) {
    port_out(vga::attribute_port, static_cast<uint8_t>(vga::attr_mode_control + i));
    port_out(vga::attribute_port, attribute_rest[i]);
  }
  port_out(vga::attribute_port, vga::attr_palette_address_source);
  // DAC: the 64 EGA colours (the rest black), or the 256-colour table.
  port_out(vga::pel_mask_port, 0xFF);
  port_out(vga::dac_write_index_port, 0x00);
  if (info->colours256) {
    for (const Rgb6& c : default_256_colours()) {
      port_out(vga::dac_data_port, c.r);
      port_out(vga::dac_data_port, c.g);
      port_out(vga::dac_data_port, c.b);
    }
  } else {
    for (int i = 0; i < 256; ++i) {
      Rgb6 c = i < 64 ? ega_colour(i) : Rgb6{};
      port_out(vga::dac_data_port, c.r);
      port_out(vga::dac_data_port, c.g);
      port_out(vga::dac_data_port, c.b);
    }
  }
  vga.set_reporting(true);

  if (!(mode_byte & 0x80)) {
    // Video memory is shared by the text and the graphics modes: clearing
    // either clears both. (This machine's own memory window, written with
    // all planes enabled and plain writes, as programmed above.)
    vga.cpu_fill(0, 0, 0x10000);
    text.clear();
  }
  if (info->colours256) {
    port_out(vga::sequencer_index_port, vga::seq_memory_mode);
    port_out(vga::sequencer_data_port, 0x06 | vga::seq_memory_mode_chain4);
  }
  text.set_cursor(0, 0);
  video_bios.mode = mode;
  video_bios.keep_memory_bit = mode_byte & 0x80;
  video_bios.columns = info->columns;
  video_bios.text_rows = info->text_rows;
  video_bios.cursor_shape = 0x0607;
  return true;
}

void Machine::palette_call(REGS& regs, SREGS& sregs) {
  const bool has_dac = options_.adapter == Adapter::vga;
  switch (regs.h.al) {
    case 0x00:  // one palette register: BL register, BH value
      port_in(vga::input_status_1_port);
      port_out(vga::attribute_port, regs.h.bl & 0x1F);
      port_out(vga::attribute_port, regs.h.bh);
      port_out(vga::attribute_port, vga::attr_palette_address_source);
      break;
    case 0x01:  // overscan colour: BH
      port_in(vga::input_status_1_port);
      port_out(vga::attribute_port, vga::attr_overscan);
      port_out(vga::attribute_port, regs.h.bh);
      port_out(vga::attribute_port, vga::attr_palette_address_source);
      break;
    case 0x02: {  // all sixteen palette registers and overscan from ES:DX
      const uint8_t* table = host_address(sregs.es, regs.x.dx);
      if (!table) break;
      port_in(vga::input_status_1_port);
      for (uint8_t i = 0; i <= vga::attr_palette_count; ++i) {
        port_out(vga::attribute_port, i < vga::attr_palette_count ? i : vga::attr_overscan);
        port_out(vga::attribute_port, table[i]);
      }
      port_out(vga::attribute_port, vga::attr_palette_address_source);
      break;
    }
    case 0x07:              // read one palette register: BL register -> BH value
      if (!has_dac) break;  // the EGA cannot read its palette back
      port_in(vga::input_status_1_port);
      port_out(vga::attribute_port, (regs.h.bl & 0x1F) | vga::attr_palette_address_source);
      regs.h.bh = port_in(vga::attribute_read_port);
      port_in(vga::input_status_1_port);
      break;
    case 0x10:  // one DAC register: BX register, DH red, CH green, CL blue
      if (!has_dac) break;
      port_out(vga::dac_write_index_port, regs.h.bl);
      port_out(vga::dac_data_port, regs.h.dh);
      port_out(vga::dac_data_port, regs.h.ch);
      port_out(vga::dac_data_port, regs.h.cl);
      break;
    case 0x12: {  // DAC block: BX first, CX count, ES:DX red, green, blue bytes
      if (!has_dac) break;
      const uint8_t* table = host_address(sregs.es, regs.x.dx);
      if (!table) break;
      port_out(vga::dac_write_index_port, regs.h.bl);
      for (uint32_t i = 0; i < 3u * dac_block_count(regs.x.cx); ++i) port_out(vga::dac_data_port, table[i]);
      break;
    }
    case 0x15:  // read one DAC register: BX -> DH red, CH green, CL blue
      if (!has_dac) break;
      port_out(vga::dac_read_index_port, regs.h.bl);
      regs.h.dh = port_in(vga::dac_data_port);
      regs.h.ch = port_in(vga::dac_data_port);
      regs.h.cl = port_in(vga::dac_data_port);
      break;
    case 0x17: {  // read a DAC block into ES:DX
      if (!has_dac) break;
      uint8_t* table = host_address(sregs.es, regs.x.dx);
      if (!table) break;
      port_out(vga::dac_read_index_port, regs.h.bl);
      for (uint32_t i = 0; i < 3u * dac_block_count(regs.x.cx); ++i) table[i] = port_in(vga::dac_data_port);
      break;
    }
    default:
      break;
  }
}

void Machine::video_bios_call(REGS& regs, SREGS& sregs) {
  switch (regs.h.ah) {
    case 0x00: {
      const uint8_t mode_byte = regs.h.al;
      if (!set_video_mode(mode_byte)) break;  // unknown here: nothing changes
      const int mode = mode_byte & 0x7F;
      observers.each([&](MachineObserver& o) { o.mode_set(mode); });
      if (host) host->video_mode_set(mode);
      break;
    }
    case 0x01:  // cursor shape: CH start, CL end
      video_bios.cursor_shape = regs.x.cx;
      break;
    case 0x02:  // cursor position of page 0: DH row, DL column
      if (regs.h.bh != 0) break;
      text.set_cursor(regs.h.dh, regs.h.dl);
      if (host) host->cursor_set(text.cursor_row(), text.cursor_col());
      break;
    case 0x03:  // read the cursor: DH row, DL column, CX shape
      regs.h.dh = static_cast<uint8_t>(text.cursor_row());
      regs.h.dl = static_cast<uint8_t>(text.cursor_col());
      regs.x.cx = video_bios.cursor_shape;
      break;
    case 0x0E:  // teletype output of AL
      text.write(static_cast<char>(regs.h.al));
      break;
    case 0x0F:  // current mode: AL mode, AH columns, BH page
      regs.h.al = static_cast<uint8_t>(video_bios.mode | video_bios.keep_memory_bit);
      regs.h.ah = video_bios.columns;
      regs.h.bh = 0;
      break;
    case 0x10:
      palette_call(regs, sregs);
      break;
    default:
      break;
  }
}

}  // namespace pc
