// Speed of the VGA memory window, each beside a plain memory operation on
// the same bytes: single bytes written through the logic unit (XOR, three
// planes, a bit mask) against single byte stores, and a whole 640x480 plane
// range of 38,400 addresses filled in bulk and by single writes, XOR into
// three planes, against a memset of the 115,200 plane bytes they change.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/side_by_side.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace {

constexpr uint32_t plane_640x480 = 640 * 480 / 8;
constexpr uint32_t three_planes = 3 * plane_640x480;

void graphics_mode_with_xor() {
  pc::machine().reset();
  REGS r{};
  r.x.ax = 0x0012;
  int86(0x10, &r, &r);
  outpw(vga::graphics_index_port, vga::function_xor << 8 | vga::gc_data_rotate);
  outpw(vga::graphics_index_port, 0x5A << 8 | vga::gc_bit_mask);
  outpw(vga::sequencer_index_port, 0x0B << 8 | vga::seq_map_mask);  // three planes
}

// The next offset of a walk over the plane, the same for both sides.
uint16_t next(uint16_t offset) { return offset + 1 == plane_640x480 ? 0 : static_cast<uint16_t>(offset + 1); }

// 1,000 single writes through the logic unit against 1,000 byte stores.
void BM_VideoByteWrites(benchmark::State& state) {
  graphics_mode_with_xor();
  std::vector<uint8_t> plain(plane_640x480);
  uint16_t video_at = 0, plain_at = 0;
  bench::side_by_side(
      state,
      [&] {
        VideoSegment screen = video_segment();
        for (int i = 0; i < 1000; ++i) {
          screen[video_at] = static_cast<uint8_t>(video_at);
          video_at = next(video_at);
        }
      },
      [&] {
        for (int i = 0; i < 1000; ++i) {
          plain[plain_at] = static_cast<uint8_t>(plain_at);
          benchmark::ClobberMemory();
          plain_at = next(plain_at);
        }
      });
  benchmark::DoNotOptimize(pc::machine().vga.planes_at(0));
}
BENCHMARK(BM_VideoByteWrites);

struct MemsetThreePlanes {
  std::vector<uint8_t> to = std::vector<uint8_t>(three_planes);
  void operator()() {
    std::memset(to.data(), 0xC3, to.size());
    benchmark::ClobberMemory();
  }
};

void BM_PlaneFillXorThreePlanesBulk(benchmark::State& state) {
  graphics_mode_with_xor();
  bench::side_by_side(
      state, [] { video_segment().fill(0, 0xC3, plane_640x480); }, MemsetThreePlanes{});
}
BENCHMARK(BM_PlaneFillXorThreePlanesBulk)->Unit(benchmark::kMicrosecond);

void BM_PlaneFillXorThreePlanesByteWrites(benchmark::State& state) {
  graphics_mode_with_xor();
  bench::side_by_side(
      state,
      [] {
        VideoSegment screen = video_segment();
        for (uint32_t i = 0; i < plane_640x480; ++i) screen[static_cast<uint16_t>(i)] = 0xC3;
      },
      MemsetThreePlanes{});
}
BENCHMARK(BM_PlaneFillXorThreePlanesByteWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
