// Fuzzes the frame display module over arbitrary bytes with every function
// code: header queries, the mode set, clear, write-state reset and palette
// load, full-frame draws by every logic function and delta draws, after a
// header that makes the draws full and after one that makes them delta
// draws; and the palette companion on the same bytes. The frame is the
// input after its first byte, which picks the mode record and where in the
// frame a second pointer starts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/frame_palette.h"
#include "frame/frame_display.h"
#include "pc/machine.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Headers that set the state the draws use: four planes of a full frame, or
// of a delta frame, in mode record `record`.
struct Setup {
  uint8_t bytes[26];
};

Setup setup_header(uint8_t record, uint8_t kind) {
  return Setup{{0, 0,    0,    0, 5, 0,    0x00, 0x01, record, 0,    0x01, 0x01, 4,
                0, 0x02, 0x01, 0, 0, 0x03, 0x01, kind, 0,      0x04, 0x01, 26,   0}};
}

const uint16_t codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,    14,    15,
                          16, 17, 18, 19, 20, 25, 31, 32, 33, 34, 35, 36, 99, 0x100, 0xFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static bool started = false;
  pc::Machine& m = pc::machine();
  if (!started) {
    started = true;
    m.reset();
  }
  m.vga.reset();
  frame_display_reset();
  // PC time moved on into a vertical retrace, so no draw waits long.
  while (!m.in_vertical_retrace()) m.clock.advance_us(100);

  const uint8_t record = data[0] & 1;
  const FarPtr frame = far_pointer(data + 1, size - 1);
  const FarPtr inner = far_offset(frame, static_cast<uint32_t>(data[0] >> 1) * 7 % (frame.size + 1));
  for (uint8_t kind : {0, 1, 2}) {
    const Setup s = setup_header(record, kind);
    const FarPtr state = far_pointer(s.bytes, sizeof s.bytes);
    for (uint16_t code : codes) {
      frame_display(state, frame::query_kind);
      const uint16_t result = frame_display(code & 1 ? inner : frame, code);
      if (code == frame::query_has_palette) check(result <= 2, "has-palette query out of range");
      if (code >= frame::code_first_draw && kind == 2) check(result == frame::status_refused, "kind 2 drew");
    }
  }
  // The companion on the frame, both switch settings, both modes.
  FarPtr table[2] = {frame, inner};
  frame_table = table;
  for (int16_t reset = 0; reset < 2; ++reset) {
    palette_reset_switch = reset;
    for (int16_t mode = 0; mode < 3; ++mode)
      for (uint16_t k = 0; k < 2; ++k) {
        const int16_t result = sync_frame_palette(mode, k);
        check(mode > 1 ? result == mode : result == 0, "companion result");
        check(is_null(current_palette_ptr) || current_palette_ptr.size == frame::palette_bytes,
              "published palette size");
      }
  }
  frame_table = nullptr;
  return 0;
}
