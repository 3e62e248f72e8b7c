// Following the palettes of a sequence of frames: publish the palette of
// the frame looked at, and record it, reloading the colour registers when
// it is not the one recorded before.
#include "console/frame_palette.h"

#include <cstring>

#include "frame/frame_display.h"
#include "machine/machine_services.h"

FarPtr* frame_table = nullptr;
int16_t palette_reset_switch = 0;
FarPtr current_palette_ptr{};
uint8_t saved_palette[frame::palette_bytes];

namespace {

// The frame's palette when it has one that lies wholly within its bytes;
// null otherwise.
FarPtr palette_of(FarPtr frame) {
  if (frame_display(frame, frame::query_has_palette) == 0) return FarPtr{};
  const FarPtr palette = far_offset(frame, frame_display(frame, frame::query_palette));
  if (palette.size < frame::palette_bytes) return FarPtr{};
  return far_pointer(palette.address, frame::palette_bytes);
}

}  // namespace

int16_t sync_frame_palette(int16_t mode, uint16_t frame_number) {
  if (mode != 0 && mode != 1) return mode;
  const FarPtr frame = frame_table[frame_number];
  const FarPtr palette = palette_of(frame);
  if (is_null(palette)) {
    // Nothing to record or compare: the recorded palette and the screen
    // stay as they are.
    if (palette_reset_switch != 0) current_palette_ptr = FarPtr{};
    return 0;
  }
  current_palette_ptr = palette;
  if (mode == 0) {
    std::memcpy(saved_palette, palette.address, frame::palette_bytes);
    return 0;
  }
  if (std::memcmp(saved_palette, palette.address, frame::palette_bytes) == 0) return 0;
  std::memcpy(saved_palette, palette.address, frame::palette_bytes);
  frame_display(frame, frame::code_clear);
  load_dac_block(saved_palette);
  return 0;
}
