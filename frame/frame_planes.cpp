// The frame display module's draws: the wait for the vertical retrace, the
// run-length-coded planes of a full frame (replacing the screen's bytes or
// combined with them by the VGA's logic unit), and the XOR-delta planes.
#include <cstring>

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

// A full-frame plane is decoded into the module's own buffer first and then
// written to video memory with one string move: the same bytes reach the
// same addresses in the same order, and the latch loads of the logic draws
// read each byte just before it is written, as byte-by-byte writes would.
// The slack behind the plane takes the sixteen-byte steps that pass a
// run's or a literal sequence's end.
constexpr uint32_t step = 16;
constexpr uint32_t slack = long_literal + step;
uint8_t plane_buffer[largest_plane + slack];

// The longest item of a delta plane: two skip bytes, a control byte and 256
// literal bytes.
constexpr uint32_t longest_delta_item = 2 + 1 + long_literal;

// The longest item of a full-frame plane, its control byte and 256 literal
// bytes, and the most that the sixteen-byte steps read past it.
constexpr uint32_t longest_item = 1 + long_literal + step;

// `n` bytes of `value` from `to` on, in steps of sixteen bytes: up to
// fifteen bytes more are written.
inline void run_in_steps(uint8_t* to, uint8_t value, uint32_t n) {
  uint8_t bytes[step];
  std::memset(bytes, value, step);
  for (uint32_t i = 0; i < n; i += step) std::memcpy(to + i, bytes, step);
}

// `n` bytes from `from` to `to`, in steps of sixteen bytes: up to fifteen
// bytes more are read and written.
inline void literal_in_steps(uint8_t* to, const uint8_t* from, uint32_t n) {
  for (uint32_t i = 0; i < n; i += step) std::memcpy(to + i, from + i, step);
}

// One full-frame plane of `size` bytes into `out`, which has room for
// `slack` bytes past the plane. A run or literal sequence that would pass
// the plane's end is cut there (a literal's bytes after the cut are the next
// plane's); the next plane's data follows the last byte used. Returns how
// many bytes from the plane's start were decoded: all of them, or fewer when
// the frame's bytes ended first.
uint32_t decode_full_plane(FrameReader& reader, uint32_t size, uint8_t* out) {
  uint32_t at = 0;
  // While the longest item fits in the frame, the bytes are read in
  // sixteen-byte steps without a look at the frame's end.
  const uint8_t* from = reader.position();
  const uint8_t* const end = from + reader.left();
  while (at < size && static_cast<uint32_t>(end - from) >= longest_item) {
    const uint8_t control = *from++;
    if (control > control_nothing) {
      run_in_steps(out + at, *from++, control - control_nothing);
      at += control - control_nothing;
    } else if (control != control_nothing) {
      const uint32_t n = smaller(control ? control : long_literal, size - at);
      literal_in_steps(out + at, from, n);
      from += n;
      at += n;
    }
  }
  at = smaller(at, size);
  const uint8_t* taken = nullptr;
  reader.take(static_cast<uint32_t>(from - reader.position()), taken);
  // The rest, near the frame's end, a byte count at a time.
  while (at < size) {
    uint8_t control = 0;
    if (!reader.byte(control)) break;
    if (control == control_nothing) continue;
    if (control > control_nothing) {
      uint8_t value = 0;
      if (!reader.byte(value)) break;
      const uint32_t n = smaller(control - control_nothing, size - at);
      std::memset(out + at, value, n);
      at += n;
      continue;
    }
    const uint32_t wanted = smaller(control ? control : long_literal, size - at);
    const uint32_t n = reader.take(wanted, taken);
    std::memcpy(out + at, taken, n);
    at += n;
    if (n < wanted) break;
  }
  return at;
}

// The run or literal sequence that control byte `control` (not a
// no-change byte) begins, at `at` in a delta plane of `size` bytes and cut
// at its end, each byte written after a read of it so that the logic unit
// combines it with the screen's; `count` the bytes it covered. False when
// the frame's bytes end inside it.
bool put_change(const VideoSegment& video, FrameReader& reader, uint8_t control, uint32_t at, uint32_t size,
                uint32_t& count) {
  count = 0;
  if (control > control_nothing) {
    uint8_t value = 0;
    if (!reader.byte(value)) return false;
    count = smaller(control - control_nothing, size - at);
    video.fill_after_reads(static_cast<uint16_t>(at), value, count);
    return true;
  }
  const uint8_t* from = nullptr;
  const uint32_t wanted = smaller(control ? control : long_literal, size - at);
  count = reader.take(wanted, from);
  video.copy_after_reads(static_cast<uint16_t>(at), from, count);
  return count == wanted;
}

// One delta plane: items of a skip and a change until the bytes skipped and
// changed reach the plane's size. A plane that ends inside a skip consumes
// the rest of that item without effect: its change's control byte, and the
// second skip byte when the first alone reached the end.
void decode_delta_plane(const VideoSegment& video, FrameReader& reader, uint32_t size) {
  uint32_t at = 0;
  // While the longest item fits in the frame, its bytes are read without a
  // look at the frame's end.
  const uint8_t* from = reader.position();
  const uint8_t* const end = from + reader.left();
  while (at < size && static_cast<uint32_t>(end - from) >= longest_delta_item) {
    const uint8_t skip = *from++;
    if (skip < skip_blocks) {
      at += skip;
    } else {
      at += (skip == skip_blocks ? most_skip_blocks : skip - skip_blocks) * skip_block_bytes;
      const uint8_t rest = *from++;
      if (at < size) at += rest;
    }
    const uint8_t control = *from++;
    if (at >= size || control == control_nothing) continue;
    if (control > control_nothing) {
      const uint32_t count = smaller(control - control_nothing, size - at);
      video.fill_after_reads(static_cast<uint16_t>(at), *from++, count);
      at += count;
    } else {
      const uint32_t count = smaller(control ? control : long_literal, size - at);
      video.copy_after_reads(static_cast<uint16_t>(at), from, count);
      from += count;
      at += count;
    }
  }
  const uint8_t* taken = nullptr;
  reader.take(static_cast<uint32_t>(from - reader.position()), taken);
  // The rest, near the frame's end, a byte at a time.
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
    if (!put_change(video, reader, control, at, size, count)) return;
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
  const VideoSegment video = video_segment();
  each_plane(reader, [&](FrameReader& r, uint32_t size) {
    const uint32_t decoded = decode_full_plane(r, size, plane_buffer);
    if (latch_load) {
      video.copy_after_reads(0, plane_buffer, decoded);
    } else {
      video.copy(0, plane_buffer, decoded);
    }
  });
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
  const VideoSegment video = video_segment();
  each_plane(reader, [&](FrameReader& r, uint32_t size) { decode_delta_plane(video, r, size); });
  return status;
}

}  // namespace frame
