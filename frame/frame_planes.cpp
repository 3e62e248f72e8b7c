// The frame display module's draws: the wait for the vertical retrace, the
// run-length-coded planes of a full frame (replacing the screen's bytes or
// combined with them by the VGA's logic unit), and the XOR-delta planes.
#include "frame/module_state.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace frame {
namespace {

// Reads of the input status that show no change at all before the wait
// gives up: a display whose clock stands still never reaches its retrace.
constexpr uint32_t most_unchanged_reads = 65536;

uint32_t smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Waits until a vertical retrace is in progress. The wait counts the
// horizontal blanks it sees and ends after more lines than a frame has,
// and ends as well when the status stays the same for a long run of reads,
// so that no display and no clock can hold the draw for ever. This PC
// delivers no interrupts to the program between two instructions, so the
// reads need no interrupt guard.
void wait_for_retrace() {
  uint8_t last = static_cast<uint8_t>(inp(vga::input_status_1_port));
  int lines = 0;
  uint32_t unchanged = 0;
  while (!(last & vga::status_vertical_retrace)) {
    const uint8_t now = static_cast<uint8_t>(inp(vga::input_status_1_port));
    if (now == last) {
      if (++unchanged >= most_unchanged_reads) return;
      continue;
    }
    unchanged = 0;
    if ((now & ~last) & vga::status_display_disabled && ++lines > vga::most_lines_per_frame) return;
    last = now;
  }
}

// Writes `count` bytes to video memory from `offset` on, with string moves:
// plainly, or each after a read of its byte that loads the latches, so that
// the logic unit combines it with the screen's byte.
void put_literal(uint32_t offset, const uint8_t* from, uint32_t count, bool latch_load) {
  const VideoSegment video = video_segment();
  if (!latch_load) {
    video.copy(static_cast<uint16_t>(offset), from, count);
    return;
  }
  video.copy_after_reads(static_cast<uint16_t>(offset), from, count);
}

void put_run(uint32_t offset, uint8_t value, uint32_t count, bool latch_load) {
  const VideoSegment video = video_segment();
  if (!latch_load) {
    video.fill(static_cast<uint16_t>(offset), value, count);
    return;
  }
  video.fill_after_reads(static_cast<uint16_t>(offset), value, count);
}

// The run or literal sequence that control byte `control` (not a
// no-change byte) begins, at `at` in a plane of `size` bytes and cut at its
// end; `count` the bytes it covered. False when the frame's bytes end
// inside it.
bool put_change(FrameReader& reader, uint8_t control, uint32_t at, uint32_t size, bool latch_load,
                uint32_t& count) {
  count = 0;
  if (control > control_nothing) {
    uint8_t value = 0;
    if (!reader.byte(value)) return false;
    count = smaller(control - control_nothing, size - at);
    put_run(at, value, count, latch_load);
    return true;
  }
  const uint8_t* from = nullptr;
  const uint32_t wanted = smaller(control ? control : long_literal, size - at);
  count = reader.take(wanted, from);
  put_literal(at, from, count, latch_load);
  return count == wanted;
}

// One full-frame plane of `size` bytes. A run or literal sequence that
// would pass the plane's end is cut there; the next plane's data follows
// the last byte used.
void decode_full_plane(FrameReader& reader, uint32_t size, bool latch_load) {
  uint32_t at = 0;
  while (at < size) {
    uint8_t control = 0;
    if (!reader.byte(control)) return;
    if (control == control_nothing) continue;
    uint32_t count = 0;
    const bool whole = put_change(reader, control, at, size, latch_load, count);
    at += count;
    if (!whole) return;
  }
}

// One delta plane: items of a skip and a change until the bytes skipped and
// changed reach the plane's size. A plane that ends inside a skip consumes
// the rest of that item without effect: its change's control byte, and the
// second skip byte when the first alone reached the end.
void decode_delta_plane(FrameReader& reader, uint32_t size) {
  uint32_t at = 0;
  while (at < size) {
    uint8_t skip = 0;
    if (!reader.byte(skip)) return;
    if (skip < skip_blocks) {
      at += skip;
    } else {
      const uint32_t blocks = skip == skip_blocks ? most_skip_blocks : skip - skip_blocks;
      at += blocks * skip_block_bytes;
      uint8_t rest = 0;
      if (!reader.byte(rest)) return;
      if (at < size) at += rest;
    }
    uint8_t control = 0;
    if (!reader.byte(control)) return;
    if (at >= size) return;
    if (control == control_nothing) continue;
    uint32_t count = 0;
    if (!put_change(reader, control, at, size, true, count)) return;
    at += count;
  }
}

// The planes' map-mask bits in turn from the first plane mask, each plane
// decoded by `plane`, until the planes or the frame's bytes end.
template <typename DecodePlane>
void each_plane(FrameReader& reader, DecodePlane plane) {
  uint8_t mask = state.first_plane_mask;
  const uint16_t planes = tag(tag_planes);
  for (uint16_t p = 0; p < planes && !reader.is_dry(); ++p) {
    write_register(vga::sequencer_index_port, vga::seq_map_mask, mask);
    mask = static_cast<uint8_t>(mask << 1);
    plane(reader, state.plane_size);
  }
}

uint8_t logic_function(uint16_t code) {
  switch (code) {
    case code_draw_and:
      return vga::function_and;
    case code_draw_or:
      return vga::function_or;
    case code_draw_xor:
      return vga::function_xor;
    default:
      return vga::function_replace;
  }
}

}  // namespace

void draw_full(FarPtr frame, uint16_t code) {
  write_register(vga::graphics_index_port, vga::gc_data_rotate, logic_function(code));
  wait_for_retrace();
  const FarPtr planes = far_offset(frame, tag(tag_plane_data));
  FrameReader reader(planes.address, planes.size);
  const bool latch_load = code != code_draw_replace;
  each_plane(reader, [latch_load](FrameReader& r, uint32_t size) { decode_full_plane(r, size, latch_load); });
}

// The delta frame's own tags, when it has any, take effect (the plane size
// and first plane mask stay those of the last header parse); its data
// begins after the last word the tag parse read.
uint16_t draw_delta(FarPtr frame) {
  FrameReader reader(frame.address, frame.size);
  uint16_t count = 0, status = status_ok;
  if (reader.word(count) && count != 0) status = parse_tags(reader, count);
  write_register(vga::graphics_index_port, vga::gc_data_rotate, vga::function_xor);
  wait_for_retrace();
  each_plane(reader, decode_delta_plane);
  return status;
}

}  // namespace frame
