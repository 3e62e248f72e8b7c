// What the frame tests share: frames built byte by byte, a fresh PC whose
// clock stands inside a vertical retrace, plane bytes read back, and a
// buffer that ends flush against memory no read may touch.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/frame_display.h"
#include "frame/frame_format.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"

namespace frame_test {

using Bytes = std::vector<uint8_t>;

inline void put_word(Bytes& b, uint16_t w) {
  b.push_back(static_cast<uint8_t>(w));
  b.push_back(static_cast<uint8_t>(w >> 8));
}

// A header: header words, the tag count, then the words given (tag numbers
// and values as they are to stand).
inline Bytes header(uint16_t word0, uint16_t word1, uint16_t count, std::initializer_list<uint16_t> words) {
  Bytes b;
  put_word(b, word0);
  put_word(b, word1);
  put_word(b, count);
  for (uint16_t w : words) put_word(b, w);
  return b;
}

// A full frame of `planes` planes from `first` in mode record `record`:
// the header with its six tags (palette when `palette` is given), then the
// palette and the plane data bytes.
inline Bytes full_frame(uint16_t record, uint16_t planes, uint16_t first, const Bytes& data,
                        const Bytes* palette = nullptr) {
  const uint16_t tags = palette ? 6 : 5;
  const uint16_t palette_at = static_cast<uint16_t>(6 + 4 * tags);
  const uint16_t data_at = static_cast<uint16_t>(palette_at + (palette ? palette->size() : 0));
  Bytes b = palette ? header(640, 480, tags,
                             {frame::tag_mode, record, frame::tag_planes, planes, frame::tag_first_plane,
                              first, frame::tag_kind, frame::kind_full, frame::tag_plane_data, data_at,
                              frame::tag_palette, palette_at})
                    : header(640, 480, tags,
                             {frame::tag_mode, record, frame::tag_planes, planes, frame::tag_first_plane,
                              first, frame::tag_kind, frame::kind_full, frame::tag_plane_data, data_at});
  if (palette) b.insert(b.end(), palette->begin(), palette->end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A header that makes the next draws delta draws (kind 1).
inline Bytes delta_header(uint16_t record, uint16_t planes, uint16_t first) {
  return header(640, 480, 5,
                {frame::tag_mode, record, frame::tag_planes, planes, frame::tag_first_plane, first,
                 frame::tag_kind, frame::kind_delta, frame::tag_plane_data, 0});
}

// Plane data that sets every one of `size` bytes to `value` with runs.
inline Bytes runs_of(uint8_t value, uint32_t size) {
  Bytes b;
  while (size > 0) {
    const uint32_t n = size < 127 ? size : 127;
    b.push_back(static_cast<uint8_t>(0x80 + n));
    b.push_back(value);
    size -= n;
  }
  return b;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline FarPtr far(const Bytes& b) { return far_pointer(b.data(), b.size()); }

inline uint16_t call(const Bytes& frame_bytes, uint16_t code) {
  return frame_display(far(frame_bytes), code);
}

inline void set_mode(uint8_t mode) {
  REGS r{};
  r.h.al = mode;
  int86(0x10, &r, &r);
}

// PC time moved on into the next vertical retrace, so that a draw starts at
// once (PC time moves only as the program runs).
inline void into_retrace() {
  pc::Machine& m = pc::machine();
  while (!m.in_vertical_retrace()) m.clock.advance_us(100);
}

// A fresh PC in `mode` and a fresh module, inside a vertical retrace.
inline void fresh_pc(uint8_t mode = 0x12) {
  pc::machine().reset();
  frame_display_reset();
  set_mode(mode);
  into_retrace();
}

inline pc::Vga& screen_vga() { return pc::machine().vga; }

inline void set_map_mask(uint8_t mask) {
  outp(vga::sequencer_index_port, vga::seq_map_mask);
  outp(vga::sequencer_data_port, mask);
}
inline void set_bit_mask(uint8_t mask) {
  outp(vga::graphics_index_port, vga::gc_bit_mask);
  outp(vga::graphics_data_port, mask);
}

// Plane `p`'s bytes from `from`, `count` of them.
inline Bytes plane_bytes(int p, uint32_t from, uint32_t count) {
  Bytes b;
  for (uint32_t i = 0; i < count; ++i)
    b.push_back(screen_vga().plane_byte(p, static_cast<uint16_t>(from + i)));
  return b;
}

// Fills the first `count` bytes of every plane with a pattern of its own.
inline void fill_pattern(uint32_t count, uint32_t seed = 1) {
  uint32_t x = seed;
  for (uint32_t i = 0; i < count; ++i) {
    x = x * 1664525u + 1013904223u;
    screen_vga().set_planes_at(static_cast<uint16_t>(i), x);
  }
}

inline std::vector<uint32_t> all_planes() {
  std::vector<uint32_t> v(65536);
  for (uint32_t i = 0; i < v.size(); ++i) v[i] = screen_vga().planes_at(static_cast<uint16_t>(i));
  return v;
}

// Bytes placed so that the byte after the last one is in a page no one may
// read: a read past the end stops the test at once, in any build.
class GuardedBytes {
 public:
  explicit GuardedBytes(const Bytes& bytes) {
    page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t data_pages = (bytes.size() + page_ - 1) / page_ + 1;
    length_ = (data_pages + 1) * page_;
    void* p = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = static_cast<uint8_t*>(p == MAP_FAILED ? nullptr : p);
    if (!base_) return;
    ::mprotect(base_ + data_pages * page_, page_, PROT_NONE);
    start_ = base_ + data_pages * page_ - bytes.size();
    if (!bytes.empty()) std::memcpy(start_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  ~GuardedBytes() {
    if (base_) ::munmap(base_, length_);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  bool ok() const { return base_ != nullptr; }
  FarPtr far() const { return far_pointer(start_, size_); }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* start_ = nullptr;
  size_t size_ = 0, page_ = 0, length_ = 0;
};

// Names for table cases: letters, digits and underscores only.
inline std::string case_name(std::string text) {
  for (char& c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  return text;
}

}  // namespace frame_test
