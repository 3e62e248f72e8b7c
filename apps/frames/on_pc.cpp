// The frame tool's programs on the PC. They reach the module and its
// palette companion as any program would, and read keys through the
// console module.
#include "apps/frames/on_pc.h"

#include <cstdio>

#include "console/frame_palette.h"
#include "console/keys.h"
#include "frame/frame_display.h"
#include "machine/fine_clock.h"
#include "pc/dos_console.h"
#include "pc/key_codes.h"

namespace frames {

Session session;

namespace {

// Whether a key ends `show` or `play`: Esc, q or Q.
bool is_end_key(int16_t extended, int16_t code) {
  return !extended && (code == key::escape || code == 'q' || code == 'Q');
}

}  // namespace

int call_program(void) {
  for (const CallStep& step : session.calls) {
    const FarPtr frame = far_offset(session.files[step.file].far(), step.offset);
    const uint16_t result = frame_display(frame, step.code);
    std::printf("%u %u\n", static_cast<unsigned>(step.code), static_cast<unsigned>(result));
  }
  std::fflush(stdout);
  int16_t code = 0;
  read_key(&code);
  return 0;
}

int show_program(void) {
  const std::vector<FrameFile>& files = session.files;
  uint16_t record = session.layouts[0].mode_record;
  frame_display(files[0].far(), frame::code_set_mode);
  frame_display(files[0].far(), frame::code_clear);
  for (size_t i = 0; i < files.size(); ++i) {
    const FrameLayout& layout = session.layouts[i];
    if (i > 0 && layout.mode_record != record) {
      // A frame of the other size: its mode, palette and a clear screen.
      record = layout.mode_record;
      frame_display(files[i].far(), frame::code_set_mode);
      frame_display(files[i].far(), frame::code_clear);
    } else if (i > 0 && layout.has_palette) {
      frame_display(files[i].far(), frame::code_load_palette);
    }
    draw_frame(files[i], layout);
    int16_t code = 0;
    const int16_t extended = read_key(&code);
    if (is_end_key(extended, code)) break;
  }
  return 0;
}

Play::Play() {
  for (const FrameFile& f : session.files) table_.push_back(f.far());
  frame_table = table_.data();
  palette_reset_switch = 0;
  frame_display(table_[0], frame::code_set_mode);
}

Play::~Play() { frame_table = nullptr; }

void Play::show(size_t k) {
  // Replace mode first, so that a clear for a new palette writes zeros.
  frame_display(table_[k], frame::code_reset_write);
  sync_frame_palette(1, static_cast<uint16_t>(k));
  frame_display(draw_pointer(session.files[k], session.layouts[k]), frame::code_draw_replace);
}

int play_program(void) {
  Play play;

  const double period_ms = 1000.0 / session.fps;
  double next_ms = fine_clock_ms();
  bool paused = false;
  size_t k = 0;
  for (;;) {
    if (!paused) {
      play.show(k);
      k = (k + 1) % play.frames();
      next_ms += period_ms;
    }
    // Until the next frame is due, answer keys; a paused play waits for a
    // key alone.
    for (;;) {
      if (paused || kbhit()) {
        int16_t code = 0;
        const int16_t extended = read_key(&code);
        if (is_end_key(extended, code)) return 0;
        if (!extended && code == key::space) {
          paused = !paused;
          next_ms = fine_clock_ms();
        }
        if (paused) continue;
      }
      const double now = fine_clock_ms();
      // A play that fell behind (or a clock that went round midnight)
      // starts its timeline again from now rather than rushing.
      if (now > next_ms + period_ms || now < next_ms - 2 * period_ms) next_ms = now;
      if (now >= next_ms) break;
    }
  }
}

}  // namespace frames
