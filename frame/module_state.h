// The frame display module's own data, shared by its two halves (the header
// and the plane decoders): the mode table and the state kept between calls.
#pragma once
#include <cstdint>

#include "frame/frame_format.h"
#include "pc/far_pointer.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"

namespace frame {

// One record of the mode table. The fields the module does not read are
// kept in their places all the same.
struct ModeRecord {
  uint8_t video_mode;
  uint8_t unread_bytes[3];
  uint16_t clear_size;  // bytes of zeros written by the clear
  uint16_t bytes_per_line;
  uint16_t lines;
  uint16_t unread_segment;
  uint16_t video_segment;  // where planes and clears are written
  uint16_t unread_word;
};

// Record 0: video mode 10h, 640x350; record 1: video mode 12h, 640x480.
// The bytes and words the module does not read are kept as they stand in
// the table: the low byte of the colour CRT controller's port and two
// small numbers, the colour text segment, and the record's own number.
inline constexpr ModeRecord mode_table[mode_records] = {
    {video_mode_of[mode_640x350],
     {0xD4, 1, 3},
     clear_bytes_of_mode[mode_640x350],
     bytes_per_line,
     lines_of_mode[mode_640x350],
     vga::text_paragraph,
     vga::video_paragraph,
     mode_640x350},
    {video_mode_of[mode_640x480],
     {0xD4, 0, 3},
     clear_bytes_of_mode[mode_640x480],
     bytes_per_line,
     lines_of_mode[mode_640x480],
     vga::text_paragraph,
     vga::video_paragraph,
     mode_640x480},
};
static_assert(uint32_t{bytes_per_line} * lines_of_mode[mode_640x350] <= largest_plane &&
                  uint32_t{bytes_per_line} * lines_of_mode[mode_640x480] <= largest_plane,
              "every mode's plane fits the decoders' plane buffer");

struct ModuleState {
  uint16_t header_word[2];
  uint16_t tag_value[tag_kinds];  // by tag number - tag_mode
  uint16_t has_palette;
  ModeRecord mode;  // a copy of the current mode's record
  uint16_t plane_size;
  uint8_t first_plane_mask;
  uint16_t code, result;
};

extern ModuleState state;

inline uint16_t tag(uint16_t number) { return state.tag_value[number - tag_mode]; }

// Reads a frame's bytes in order and never past its end: once a read finds
// nothing, the reader stays dry and every later read finds nothing too.
class FrameReader {
 public:
  FrameReader(const uint8_t* at, uint32_t left) : at_(at), left_(at ? left : 0) {}
  bool byte(uint8_t& b) {
    if (left_ == 0) return dry();
    b = *at_++;
    --left_;
    return true;
  }
  bool word(uint16_t& w) {
    if (left_ < 2) {
      at_ += left_;
      left_ = 0;
      return dry();
    }
    w = static_cast<uint16_t>(at_[0] | at_[1] << 8);
    at_ += 2;
    left_ -= 2;
    return true;
  }
  // Up to `n` bytes from here: how many there are, and where.
  uint32_t take(uint32_t n, const uint8_t*& from) {
    from = at_;
    if (n > left_) {
      n = left_;
      dry_ = true;
    }
    at_ += n;
    left_ -= n;
    return n;
  }
  bool is_dry() const { return dry_; }
  const uint8_t* position() const { return at_; }
  uint32_t left() const { return left_; }

 private:
  bool dry() {
    dry_ = true;
    return false;
  }
  const uint8_t* at_;
  uint32_t left_;
  bool dry_ = false;
};

// Parses `count` tags from `reader` into the state (tag_mode also copies
// its mode record, tag_palette also sets the has-palette flag). Returns
// status_bad_tag at a tag number below tag_mode or when the frame ends
// inside the tags, with the tags before taking effect; else status_ok.
uint16_t parse_tags(FrameReader& reader, uint16_t count);

// Writes `value` to the VGA register `index` behind `index_port` (the
// sequencer's or the graphics controller's), its data port the next one.
inline void write_register(uint16_t index_port, uint8_t index, uint8_t value) {
  outp(index_port, index);
  outp(index_port + 1, value);
}

// The draws (frame_planes.cpp): code 32 to 35 of a full frame, and the
// delta draw, which returns the status of the delta frame's own tags.
void draw_full(FarPtr frame, uint16_t code);
uint16_t draw_delta(FarPtr frame);

}  // namespace frame
