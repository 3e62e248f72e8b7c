// The draws against a reference decoder written from the format's own
// description, which puts every byte into video memory on its own (after a
// read of it where the draw loads the latches): the sample animation's full
// and delta frames, and random plane data of runs, literal sequences,
// no-operation bytes, skips of every form and items cut at a plane's end,
// whole and ending at many lengths, for every draw code; with the VGA as the
// module leaves it and with a partial bit mask, set/reset or write mode 1
// left by a program. The screen and the latches must come out the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "apps/frames/encoder.h"
#include "apps/frames/sample.h"
#include "pc/video_memory.h"
#include "tests/frame/frame_fixture.h"

namespace {

using namespace frame_test;

constexpr uint32_t plane_480 = 38400;

// The reference: one item at a time, each byte written on its own.
struct Reference {
  const Bytes& data;
  size_t at = 0;
  bool dry = false;
  bool byte(uint8_t& b) {
    if (at >= data.size()) return !(dry = true);
    b = data[at++];
    return true;
  }
  void put(uint32_t offset, uint8_t value, bool read_first) {
    VideoByte cell = video_segment()[static_cast<uint16_t>(offset)];
    if (read_first) (void)static_cast<uint8_t>(cell);
    cell = value;
  }
  // A run or a literal sequence from control byte `c` at `x`, cut at the
  // plane's end: false when the data ends inside it.
  bool change(uint8_t c, uint32_t& x, bool read_first) {
    if (c > 0x80) {
      uint8_t v = 0;
      if (!byte(v)) return false;
      for (uint32_t i = 0; i < c - 0x80u && x < plane_480; ++i) put(x++, v, read_first);
      return true;
    }
    for (uint32_t i = 0; i < (c ? c : 256u) && x < plane_480; ++i) {
      uint8_t v = 0;
      if (!byte(v)) return false;
      put(x++, v, read_first);
    }
    return true;
  }
  void full_plane(bool read_first) {
    uint32_t x = 0;
    while (x < plane_480) {
      uint8_t c = 0;
      if (!byte(c)) return;
      if (c != 0x80 && !change(c, x, read_first)) return;
    }
  }
  void delta_plane() {
    uint32_t x = 0;
    while (x < plane_480) {
      uint8_t s = 0, c = 0;
      if (!byte(s)) return;
      if (s < 0x80) {
        x += s;
      } else {
        x += (s == 0x80 ? 256 : s - 0x80) * 128;
        uint8_t t = 0;
        if (!byte(t)) return;
        if (x < plane_480) x += t;
      }
      if (!byte(c) || x >= plane_480) return;
      if (c != 0x80 && !change(c, x, true)) return;
    }
  }
  // Four planes from plane 0, as the sample's headers give them; a delta
  // frame's data after its tag count of 0.
  void draw(uint8_t function, bool delta) {
    if (delta) at = 2;
    outp(vga::graphics_index_port, vga::gc_data_rotate);
    outp(vga::graphics_data_port, delta ? vga::function_xor : function);
    for (int p = 0; p < 4 && !dry; ++p) {
      set_map_mask(static_cast<uint8_t>(1 << p));
      if (delta) {
        delta_plane();
      } else {
        full_plane(function != vga::function_replace);
      }
    }
  }
};

// What a program may have left in the VGA before a draw.
struct Leftover {
  const char* name;
  uint8_t bit_mask, set_reset, enable_set_reset, write_mode;
};
const Leftover leftovers[] = {
    {"as_the_module_leaves_it", 0xFF, 0, 0, 0},
    {"partial_bit_mask", 0x5A, 0, 0, 0},
    {"set_reset_on_two_planes", 0xFF, 0x05, 0x06, 0},
    {"write_mode_1", 0xFF, 0, 0, 1},
};

void leave(const Leftover& l) {
  set_bit_mask(l.bit_mask);
  const uint8_t gc[][2] = {{vga::gc_set_reset, l.set_reset},
                           {vga::gc_enable_set_reset, l.enable_set_reset},
                           {vga::gc_mode, l.write_mode}};
  for (const auto& reg : gc) {
    outp(vga::graphics_index_port, reg[0]);
    outp(vga::graphics_data_port, reg[1]);
  }
}

// The screen and the latches.
std::vector<uint32_t> look() {
  std::vector<uint32_t> v(plane_480 + 1);
  for (uint32_t i = 0; i < plane_480; ++i) v[i] = screen_vga().planes_at(static_cast<uint16_t>(i));
  v[plane_480] = screen_vga().latches();
  return v;
}

std::string first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return i == plane_480 ? "the latches" : "byte " + std::to_string(i);
  return "";
}

Bytes full_frame_of(const Bytes& data) { return full_frame(1, 4, 0, data); }

// Random plane data: items of every kind, some running past a plane's end.
Bytes random_full_data(std::mt19937& rng, uint32_t items) {
  Bytes b;
  for (uint32_t i = 0; i < items; ++i) {
    const uint32_t kind = rng() % 16;
    if (kind == 0) {
      b.push_back(0x80);
    } else if (kind < 9) {
      b.push_back(static_cast<uint8_t>(0x81 + rng() % 127));
      b.push_back(static_cast<uint8_t>(rng() % 3 ? rng() : 0));
    } else {
      const uint32_t n = kind == 9 ? 256 : 1 + rng() % 127;
      b.push_back(static_cast<uint8_t>(n & 0xFF));
      for (uint32_t k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(rng()));
    }
  }
  return b;
}

Bytes random_delta_data(std::mt19937& rng, uint32_t items) {
  Bytes b{0, 0};  // no tags of its own
  for (uint32_t i = 0; i < items; ++i) {
    const uint32_t skip = rng() % 8;
    if (skip < 5) {
      b.push_back(static_cast<uint8_t>(rng() % 40));
    } else {
      b.push_back(static_cast<uint8_t>(skip == 7 ? 0x80 : 0x80 + 1 + rng() % 3));
      b.push_back(static_cast<uint8_t>(rng()));
    }
    const uint32_t kind = rng() % 8;
    if (kind == 0) {
      b.push_back(0x80);
    } else if (kind < 4) {
      b.push_back(static_cast<uint8_t>(0x81 + rng() % 127));
      b.push_back(static_cast<uint8_t>(rng()));
    } else {
      const uint32_t n = kind == 4 ? 256 : 1 + rng() % (kind == 5 ? 127 : 8);
      b.push_back(static_cast<uint8_t>(n & 0xFF));
      for (uint32_t k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(rng()));
    }
  }
  return b;
}

class AgainstTheReference : public ::testing::TestWithParam<Leftover> {
 protected:
  // The screen after `frame` drawn with `code` and after the reference's
  // draw of `data` (the plane data, or the delta frame), each on the same
  // fresh screen.
  void compare(const Bytes& header_frame, const Bytes& data, bool delta, uint16_t code,
               const std::string& what) {
    auto start = [&] {
      fresh_pc();
      fill_pattern(plane_480, 5);
      ASSERT_EQ(call(header_frame, frame::query_kind), delta ? 1 : 0);
      leave(GetParam());
      (void)static_cast<uint8_t>(video_segment()[0x9000]);  // latches from elsewhere
    };
    start();
    into_retrace();
    if (delta) {
      call(data, code);
    } else {
      call(header_frame, code);
    }
    const std::vector<uint32_t> drawn = look();
    start();
    Reference reference{data};
    reference.draw(static_cast<uint8_t>((code - frame::code_draw_replace) << 3), delta);
    const std::vector<uint32_t> wanted = look();
    ASSERT_EQ(first_difference(drawn, wanted), "") << what << ", code " << code;
  }
};

TEST_P(AgainstTheReference, SampleFrames) {
  const frames::Picture16 pictures[] = {frames::sample_picture(0), frames::sample_picture(1),
                                        frames::sample_picture(2)};
  const Bytes full = frames::encode_full_frame(pictures[0]);
  const uint16_t at = call(full, frame::query_plane_data);
  for (uint16_t code = frame::code_draw_replace; code <= frame::code_draw_xor; ++code)
    compare(full, Bytes(full.begin() + at, full.end()), false, code, "sample frame 0");
  for (int k : {1, 2}) {
    const Bytes delta = frames::encode_delta_frame(pictures[k - 1], pictures[k]);
    const uint16_t delta_at = call(delta, frame::query_plane_data);
    compare(delta, Bytes(delta.begin() + delta_at, delta.end()), true, frame::code_draw_replace,
            "sample delta frame " + std::to_string(k));
  }
}

TEST_P(AgainstTheReference, RandomFullFramesWholeAndEndingEarly) {
  std::mt19937 rng(21);
  for (int round = 0; round < 2; ++round) {
    const Bytes data = random_full_data(rng, 4000);
    std::vector<size_t> lengths = {data.size()};
    for (int i = 0; i < 8; ++i) lengths.push_back(rng() % data.size());
    for (size_t n : {size_t{0}, size_t{1}, size_t{272}, size_t{273}, size_t{274}}) lengths.push_back(n);
    for (size_t n : lengths) {
      const Bytes cut(data.begin(), data.begin() + static_cast<long>(std::min(n, data.size())));
      for (uint16_t code = frame::code_draw_replace; code <= frame::code_draw_xor; ++code)
        compare(full_frame_of(cut), cut, false, code,
                "random frame " + std::to_string(round) + " of " + std::to_string(cut.size()) + " bytes");
    }
  }
}

TEST_P(AgainstTheReference, RandomDeltaFramesWholeAndEndingEarly) {
  std::mt19937 rng(22);
  const Bytes header = delta_header(1, 4, 0);
  for (int round = 0; round < 3; ++round) {
    const Bytes data = random_delta_data(rng, 6000);
    std::vector<size_t> lengths = {data.size()};
    for (int i = 0; i < 16; ++i) lengths.push_back(2 + rng() % (data.size() - 2));
    for (size_t n : lengths) {
      const Bytes cut(data.begin(), data.begin() + static_cast<long>(std::min(n, data.size())));
      compare(header, cut, true, frame::code_draw_replace,
              "random delta " + std::to_string(round) + " of " + std::to_string(cut.size()) + " bytes");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AgainstTheReference, ::testing::ValuesIn(leftovers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
