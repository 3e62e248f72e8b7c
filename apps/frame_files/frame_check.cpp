// Checking a frame file: the header and tags as the module parses them,
// then a walk over the planes of a full frame or the items of a delta frame
// that counts bytes and writes nothing.
#include "apps/frame_files/frame_check.h"

#include "frame/frame_format.h"

namespace frames {
namespace {

using namespace frame;

// A forward reader over the file's bytes, through which the checks below take their data. A read
// that would pass the end returns false and leaves both the position and the caller's variable as
// they were. Each successful read moves the position on, so the checks must run in the order in
// which the data stands in the file. The bytes are held by reference and must outlive the walk,
// and the starting position must not lie past their end.
class Walk {
 public:
  Walk(const std::vector<uint8_t>& bytes, uint32_t at) : bytes_(bytes), at_(at) {}
  bool byte(uint8_t& b) {
    if (at_ >= bytes_.size()) return false;
    b = bytes_[at_++];
    return true;
  }
  bool word(uint16_t& w) {
    // The size is tested first because `size() - 2` is unsigned and would wrap round to a huge
    // number for a file of 0 or 1 bytes.
    if (bytes_.size() < 2 || at_ > bytes_.size() - 2) return false;
    // Words are stored low byte first: the bytes 03 01 give 0x0103.
    w = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool skip(uint32_t n) {
    // The subtraction cannot wrap while at_ is at most the size, which the reads keep true; at_ +
    // n could overflow for a large n.
    if (n > bytes_.size() - at_) return false;
    at_ += n;
    return true;
  }
  uint32_t at() const { return at_; }

 private:
  const std::vector<uint8_t>& bytes_;
  uint32_t at_;
};

std::string hex(uint16_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x";
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const int d = (v >> shift) & 0xF;
    // Leading zeros are dropped but the last digit is kept whatever it is: 0x00FF gives "0xFF" and
    // 0 gives "0x0".
    if (d || started || shift == 0) {
      s += digits[d];
      started = true;
    }
  }
  return s;
}

// Serves both the file's header and a delta frame's own tags. A tag given twice is listed twice,
// and its later value replaces the earlier one.
bool parse_tag_list(Walk& walk, uint16_t count, FrameLayout& layout, std::string& problem) {
  for (uint16_t i = 0; i < count; ++i) {
    TagEntry entry;
    if (!walk.word(entry.number)) {
      problem = "the file ends inside tag " + std::to_string(i + 1) + " of " + std::to_string(count);
      return false;
    }
    // The bad tag is still listed, with value 0, so that the caller can see what stopped the
    // reading; a tag cut off by the file's end is not listed.
    if (entry.number < tag_mode) {
      problem = "tag " + std::to_string(i + 1) + " has the number " + hex(entry.number) + ", below 0x100";
      layout.tags.push_back(entry);
      return false;
    }
    // Such a tag has no value word: the next word is already the next tag's number, and reading a
    // value here would put the rest of the list out of step.
    if (entry.number > tag_palette) {
      entry.one_word = true;
    } else {
      if (!walk.word(entry.value)) {
        problem = "the file ends inside tag " + std::to_string(i + 1) + " of " + std::to_string(count);
        return false;
      }
      // The two range checks leave only 0x100 to 0x105 here, so the index is 0 to 5 and fits the
      // six slots.
      layout.seen[entry.number - tag_mode] = true;
      layout.value[entry.number - tag_mode] = entry.value;
    }
    layout.tags.push_back(entry);
  }
  return true;
}

// One full-frame plane: true when its data is whole and ends exactly at
// the plane's end.
bool walk_full_plane(Walk& walk, uint32_t size, int plane, std::string& problem) {
  // Counts plane bytes, not file bytes: a run adds its whole length for two bytes of the file.
  uint32_t done = 0;
  const std::string name = "plane " + std::to_string(plane);
  while (done < size) {
    uint8_t control = 0, value = 0;
    if (!walk.byte(control)) {
      problem = name + " ends early: the file ends after " + std::to_string(done) + " of its " +
                std::to_string(size) + " bytes";
      return false;
    }
    // Takes a file byte and adds nothing to the plane. The loop still ends, because each pass uses
    // up at least one byte of a finite file.
    if (control == control_nothing) continue;
    uint32_t count = 0;
    if (control > control_nothing) {
      // The distance above control_nothing is the run's length: control_nothing + 5 and one value
      // byte stand for 5 plane bytes.
      count = control - control_nothing;
      if (!walk.byte(value)) {
        problem = name + " ends early: the file ends inside a run";
        return false;
      }
    } else {
      // Below control_nothing the control byte is itself the number of literal bytes that follow;
      // 0 stands for long_literal instead of for none.
      count = control ? control : long_literal;
      if (!walk.skip(count)) {
        problem = name + " ends early: the file ends inside a literal sequence";
        return false;
      }
    }
    // `done` is below `size` here, so the subtraction cannot wrap. A sequence may end exactly at
    // the plane's end but not run on into the next plane.
    if (count > size - done) {
      problem = name + ": a run or literal sequence passes the plane's end";
      return false;
    }
    done += count;
  }
  return true;
}

// One delta plane, item by item.
bool walk_delta_plane(Walk& walk, uint32_t size, int plane, std::string& problem) {
  uint32_t done = 0;
  const std::string name = "delta plane " + std::to_string(plane);
  auto early = [&](const char* where) {
    problem = name + " ends early: the file ends " + where;
    return false;
  };
  // An item is a skip, a control byte and, for a change, its data. A change that ends exactly at
  // the plane's end closes the plane without a further item.
  while (done < size) {
    uint8_t skip = 0, rest = 0, control = 0, value = 0;
    if (!walk.byte(skip)) return early("before its end");
    if (skip < skip_blocks) {
      done += skip;
    } else {
      // In the long form the first byte counts blocks: skip_blocks + 3 means 3 blocks, and
      // skip_blocks itself means most_skip_blocks.
      done += (skip == skip_blocks ? most_skip_blocks : skip - skip_blocks) * skip_block_bytes;
      // The rest byte is read even when the blocks alone reach the plane's end, so that the next
      // byte taken is the control byte.
      if (!walk.byte(rest)) return early("inside a skip");
      if (done < size) done += rest;
    }
    if (!walk.byte(control)) return early("inside an item");
    // A skip may reach past the end (the long form counts in blocks): the
    // plane ends there and the item's control byte goes with it.
    if (done >= size) return true;
    // An item that only skips; the next one goes on from the place it reached.
    if (control == control_nothing) continue;
    uint32_t count = 0;
    if (control > control_nothing) {
      count = control - control_nothing;
      if (!walk.byte(value)) return early("inside a change");
    } else {
      count = control ? control : long_literal;
      if (!walk.skip(count)) return early("inside a change");
    }
    if (count > size - done) {
      problem = name + ": a change passes the plane's end";
      return false;
    }
    done += count;
  }
  return true;
}

// The header words, the tag count and the tags; the values of the six tags
// taken into `layout`, each of 0x100 to 0x104 required.
bool read_header(Walk& walk, const std::vector<uint8_t>& bytes, FrameLayout& layout, std::string& problem) {
  if (!walk.word(layout.header_word[0]) || !walk.word(layout.header_word[1]) ||
      !walk.word(layout.tag_count)) {
    problem = "the file is too short for a frame header (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  if (layout.tag_count == 0) {
    problem = "the header has no tags";
    return false;
  }
  if (!parse_tag_list(walk, layout.tag_count, layout, problem)) return false;
  static const char* const needed[] = {"0x100 (mode record)", "0x101 (planes)", "0x102 (first plane)",
                                       "0x103 (kind)", "0x104 (plane data)"};
  // Slot t belongs to tag 0x100 + t. The palette's slot 5 is left out because a frame may come
  // without one.
  for (int t = 0; t < 5; ++t) {
    if (!layout.seen[t]) {
      problem = std::string("the header lacks tag ") + needed[t];
      return false;
    }
  }
  layout.mode_record = layout.value[0];
  layout.planes = layout.value[1];
  layout.first_plane = layout.value[2];
  layout.kind = layout.value[3];
  layout.plane_data = layout.value[4];
  layout.has_palette = layout.seen[5];
  layout.palette = layout.value[5];
  return true;
}

// The tags' values are ones the module can draw with, and what they point
// at lies inside the file.
bool check_values(const std::vector<uint8_t>& bytes, FrameLayout& layout, std::string& problem) {
  // Must come first: the mode record is used as an index into lines_of_mode just after.
  if (layout.mode_record >= mode_records) {
    problem = "mode record " + std::to_string(layout.mode_record) + " is neither 0 nor 1";
    return false;
  }
  layout.plane_size = uint32_t{bytes_per_line} * lines_of_mode[layout.mode_record];
  // Two planes from plane 2 fit (2 + 2 = 4); three from plane 2 do not.
  if (layout.planes < 1 || layout.first_plane > 3 ||
      layout.first_plane + layout.planes > static_cast<uint32_t>(planes)) {
    problem = std::to_string(layout.planes) + " planes from plane " + std::to_string(layout.first_plane) +
              " do not fit planes 0 to 3";
    return false;
  }
  if (layout.kind != kind_full && layout.kind != kind_delta) {
    problem = "frame kind " + std::to_string(layout.kind) + " is neither full (0) nor delta (1)";
    return false;
  }
  // The palette may end with the file's last byte: in a file of 100 bytes its 48 bytes may start
  // at 52 but not at 53.
  if (layout.has_palette && layout.palette + palette_bytes > bytes.size()) {
    problem = "the palette at byte " + std::to_string(layout.palette) + " runs past the file's end";
    return false;
  }
  // The walk over the planes starts at this offset and relies on it lying inside the file.
  if (layout.plane_data >= bytes.size()) {
    problem = "the plane data at byte " + std::to_string(layout.plane_data) + " lies past the file's end";
    return false;
  }
  return true;
}

// The delta frame's own tag count and tags, before its planes. Its own tag
// 0x101 sets how many planes the draw decodes (the first plane stays the
// header's).
bool read_delta_tags(Walk& walk, FrameLayout& layout, std::string& problem) {
  uint16_t count = 0;
  if (!walk.word(count)) {
    problem =
        "the delta frame at byte " + std::to_string(layout.plane_data) + " is too short for its tag count";
    return false;
  }
  // A layout of its own keeps the delta's tags from replacing the header's values, which the
  // caller still needs; only the plane count is carried over.
  FrameLayout own;
  if (count != 0 && !parse_tag_list(walk, count, own, problem)) {
    problem = "the delta frame's tags: " + problem;
    return false;
  }
  if (!own.seen[tag_planes - tag_mode]) return true;
  layout.planes = own.value[tag_planes - tag_mode];
  if (layout.planes < 1 || layout.first_plane + layout.planes > static_cast<uint32_t>(planes)) {
    problem = "the delta frame's own tags give " + std::to_string(layout.planes) + " planes from plane " +
              std::to_string(layout.first_plane) + ", which do not fit planes 0 to 3";
    return false;
  }
  return true;
}

}  // namespace

bool check_frame(const std::vector<uint8_t>& bytes, FrameLayout& layout, std::string& problem) {
  layout = FrameLayout{};
  Walk walk(bytes, 0);
  if (!read_header(walk, bytes, layout, problem) || !check_values(bytes, layout, problem)) return false;
  // The planes start where tag 0x104 says, which need not be where the header's tags end, hence a
  // second walk.
  Walk planes_walk(bytes, layout.plane_data);
  if (layout.kind == kind_delta && !read_delta_tags(planes_walk, layout, problem)) return false;
  // The planes follow one another without a gap, so one walk goes through them all. The count is
  // read after read_delta_tags, which may have changed it.
  for (uint16_t p = 0; p < layout.planes; ++p) {
    const int plane = layout.first_plane + p;
    const bool ok = layout.kind == kind_full
                        ? walk_full_plane(planes_walk, layout.plane_size, plane, problem)
                        : walk_delta_plane(planes_walk, layout.plane_size, plane, problem);
    if (!ok) return false;
  }
  layout.end_of_planes = planes_walk.at();
  return true;
}

// `palette` points into `bytes` and holds only while that vector is neither changed nor destroyed;
// on false it is left as it was.
bool palette_bytes_of(const std::vector<uint8_t>& bytes, const FrameLayout& layout, const uint8_t*& palette) {
  if (!layout.has_palette || layout.palette + frame::palette_bytes > bytes.size()) return false;
  palette = bytes.data() + layout.palette;
  return true;
}

}  // namespace frames
