// hlsdac on the emulated PC and the DAC's colours in 6 and 8 bits.
#include "apps/tinta_palette/vga_colours.h"

#include "colour/hlsdac.h"
#include "machine/machine_services.h"
#include "pc/machine.h"
#include "pc/screen_render.h"

namespace tinta_palette {

namespace {
constexpr int16_t graphics_mode = 18;
}

Rgb8 to_rgb8(Rgb6 c) { return {pc::dac_to_8bit(c.r), pc::dac_to_8bit(c.g), pc::dac_to_8bit(c.b)}; }

// Adding 127, just under half of 255, rounds to the nearest step instead of down: 128 gives (8064
// + 127) / 255 = 32, where plain division would give 31, and 255 still gives 63.
uint8_t to_6bit(uint8_t v8) { return static_cast<uint8_t>((v8 * 63 + 127) / 255); }

Rgb6 to_rgb6(Rgb8 c) { return {to_6bit(c.r), to_6bit(c.g), to_6bit(c.b)}; }

void start_pc(const char* drive_dir) {
  pc::MachineOptions options;
  if (drive_dir && *drive_dir) options.drives['C'] = drive_dir;
  pc::machine().reset(options);
  set_video_mode(graphics_mode);
}

int16_t run_hlsdac(int16_t reg, float lightness, float hue, float saturation, Rgb6* shown) {
  const int16_t code = hlsdac(lightness, hue, hue, saturation, 1, reg, 1);
  // The colour is read back whatever code hlsdac returned, so a filled `shown` is no sign of
  // success.
  if (shown) *shown = pc::machine().vga.colour_of(reg);
  return code;
}

}  // namespace tinta_palette
