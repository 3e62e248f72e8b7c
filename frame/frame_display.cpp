// The frame display entry: the mode table and module state, the header and
// tag parse, the queries, and the mode set, clear, write-state reset and
// palette load. The draws are in frame_planes.cpp.
#include "frame/frame_display.h"

#include "frame/module_state.h"
#include "pc/dos_regs.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace frame {

ModuleState state{};

uint16_t parse_tags(FrameReader& reader, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t number = 0, value = 0;
    if (!reader.word(number)) return status_bad_tag;
    if (number < tag_mode) return status_bad_tag;
    if (number > tag_palette) continue;  // one word, no value
    if (!reader.word(value)) return status_bad_tag;
    state.tag_value[number - tag_mode] = value;
    if (number == tag_mode) {
      // A record number outside the table leaves the current mode as it is.
      const uint8_t record = static_cast<uint8_t>(value);
      if (record < mode_records) state.mode = mode_table[record];
    } else if (number == tag_palette) {
      state.has_palette = 1;
    }
  }
  return status_ok;
}

namespace {

// Video BIOS functions (AX) and the number of its interrupt.
constexpr int video_bios = 0x10;
constexpr uint8_t bios_set_mode = 0x00;  // AH
constexpr uint16_t bios_set_palette_register = 0x1000;
constexpr uint16_t bios_set_colour_block = 0x1012;

uint16_t parse_header(FarPtr frame) {
  FrameReader reader(frame.address, frame.size);
  state.has_palette = 0;
  uint16_t word0 = 0, word1 = 0, count = 0;
  reader.word(word0);
  reader.word(word1);
  state.header_word[0] = word0;
  state.header_word[1] = word1;
  // A frame too short to hold a tag count has no tags.
  if (!reader.word(count) || count == 0) return status_no_tags;
  if (parse_tags(reader, count) != status_ok) return status_bad_tag;
  state.plane_size = static_cast<uint16_t>(state.mode.bytes_per_line * state.mode.lines);
  const uint16_t first = tag(tag_first_plane);
  state.first_plane_mask = first < 8 ? static_cast<uint8_t>(1u << first) : 0;
  return status_ok;
}

void set_mode() {
  REGS regs{};
  regs.h.ah = bios_set_mode;
  regs.h.al = state.mode.video_mode;
  int86(video_bios, &regs, &regs);
}

// Palette register i selects colour register i, which gets the frame's
// triple i, one BIOS call each. A palette that runs past the frame's end
// is loaded as far as its triples are whole.
void load_palette(FarPtr frame) {
  const FarPtr palette = far_offset(frame, tag(tag_palette));
  if (is_null(palette)) return;
  uint16_t segment = 0, offset = 0;
  far_address(palette.address, &segment, &offset);
  for (uint8_t i = 0; i < colours; ++i) {
    if (palette.size < 3u * i + 3u) return;
    REGS regs{};
    regs.x.ax = bios_set_palette_register;
    regs.h.bl = i;
    regs.h.bh = i;
    int86(video_bios, &regs, &regs);

    REGS block{};
    block.x.ax = bios_set_colour_block;
    block.x.bx = i;
    block.x.cx = 1;
    block.x.dx = static_cast<uint16_t>(offset + 3 * i);
    SREGS segments{};
    segments.es = segment;
    int86x(video_bios, &block, &block, &segments);
  }
}

// Zeros over the clear size with all planes and bits enabled, through the
// logic function in force.
void clear_screen() {
  write_register(vga::graphics_index_port, vga::gc_bit_mask, vga::all_pixels);
  write_register(vga::sequencer_index_port, vga::seq_map_mask, vga::all_planes);
  video_segment().fill(0, 0, state.mode.clear_size);
}

uint16_t header_call(FarPtr frame, uint16_t code) {
  const uint16_t status = parse_header(frame);
  if (status != status_ok) return status;
  switch (code) {
    case query_header_word0:
      return state.header_word[0];
    case query_header_word1:
      return state.header_word[1];
    case query_mode:
      return tag(tag_mode);
    case query_planes:
      return tag(tag_planes);
    case query_first_plane:
      return tag(tag_first_plane);
    case query_kind:
      return tag(tag_kind);
    case query_plane_data:
      return tag(tag_plane_data);
    case query_has_palette:
      return state.has_palette;
    case query_palette:
      return tag(tag_palette);
    case query_plane_size:
      return state.plane_size;
    case code_set_mode:
      set_mode();
      if (state.has_palette) load_palette(frame);
      write_register(vga::graphics_index_port, vga::gc_bit_mask, vga::all_pixels);
      return status_ok;
    case code_clear:
      clear_screen();
      return status_ok;
    case code_reset_write:
      write_register(vga::graphics_index_port, vga::gc_data_rotate, vga::function_replace);
      write_register(vga::sequencer_index_port, vga::seq_map_mask, vga::all_planes);
      return status_ok;
    case code_load_palette:
      // A frame without a palette tag has nothing to load: the offset kept
      // from an earlier frame does not belong to this one.
      if (state.has_palette) load_palette(frame);
      return status_ok;
    default:
      return status_refused;
  }
}

uint16_t draw_call(FarPtr frame, uint16_t code) {
  const uint16_t kind = tag(tag_kind);
  if (kind == kind_delta) return draw_delta(frame);
  if (kind != kind_full || code > code_draw_xor) return status_refused;
  draw_full(frame, code);
  return status_ok;
}

}  // namespace
}  // namespace frame

uint16_t frame_display(FarPtr frame, uint16_t code) {
  using namespace frame;
  state.code = code;
  state.result = code < code_first_draw ? header_call(frame, code) : draw_call(frame, code);
  return state.result;
}

void frame_display_reset(void) { frame::state = frame::ModuleState{}; }
