// The frame tool's own reading of a frame file: its header, its tags as
// they stand, and a walk over its planes that says whether the module will
// find every plane whole, without drawing anything.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace frames {

struct TagEntry {
  uint16_t number = 0;
  uint16_t value = 0;
  bool one_word = false;  // a number above 0x105, passed over without a value
};

struct FrameLayout {
  uint16_t header_word[2] = {0, 0};
  uint16_t tag_count = 0;
  std::vector<TagEntry> tags;  // as parsed, up to the first problem
  bool seen[6] = {};           // tags 0x100 to 0x105 present
  uint16_t value[6] = {};      // their values (the last one given)
  uint16_t mode_record = 0, first_plane = 0, kind = 0;
  uint16_t planes = 0;  // planes the draw decodes: a delta frame's own 0x101 when it has one
  uint16_t plane_data = 0, palette = 0;
  bool has_palette = false;
  uint32_t plane_size = 0;
  uint32_t end_of_planes = 0;  // the byte after the last plane's data
};

// Reads and checks `bytes` as a full or delta frame that the frame tool can
// show: every tag in place, mode record 0 or 1, planes within 0 to 3, the
// palette inside the file, and every plane's data whole and ending exactly
// at the plane's end. On a problem returns false with a sentence about it
// in `problem`; `layout` then holds what was read before it.
bool check_frame(const std::vector<uint8_t>& bytes, FrameLayout& layout, std::string& problem);

// The frame's 48 palette bytes, when it has a palette inside the file.
bool palette_bytes_of(const std::vector<uint8_t>& bytes, const FrameLayout& layout, const uint8_t*& palette);

}  // namespace frames
