// Speed of the VGA memory window: one byte through the logic unit, and a
// whole 640x480 plane (38,400 bytes) by the bulk fill and by single writes,
// each beside a memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"
#include "pc/video_memory.h"

namespace {

constexpr uint32_t plane_640x480 = 640 * 480 / 8;

void graphics_mode_with_xor() {
  pc::machine().reset();
  REGS r{};
  r.x.ax = 0x0012;
  int86(0x10, &r, &r);
  outpw(vga::graphics_index_port, vga::function_xor << 8 | vga::gc_data_rotate);
  outpw(vga::graphics_index_port, 0x5A << 8 | vga::gc_bit_mask);
  outpw(vga::sequencer_index_port, 0x0B << 8 | vga::seq_map_mask);  // three planes
}

void BM_VideoByteWrite(benchmark::State& state) {
  graphics_mode_with_xor();
  VideoSegment screen = video_segment();
  uint16_t offset = 0;
  for (auto _ : state) {
    screen[offset] = static_cast<uint8_t>(offset);
    offset = static_cast<uint16_t>((offset + 1) % plane_640x480);
  }
  benchmark::DoNotOptimize(pc::machine().vga.planes_at(0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoByteWrite);

void BM_MemcpyOneByte(benchmark::State& state) {
  std::vector<uint8_t> from(plane_640x480, 1), to(plane_640x480);
  uint32_t offset = 0;
  for (auto _ : state) {
    std::memcpy(to.data() + offset, from.data() + offset, 1);
    benchmark::ClobberMemory();
    offset = (offset + 1) % plane_640x480;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyOneByte);

void BM_PlaneFillBulk(benchmark::State& state) {
  graphics_mode_with_xor();
  for (auto _ : state) {
    video_segment().fill(0, 0xC3, plane_640x480);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * plane_640x480);
}
BENCHMARK(BM_PlaneFillBulk)->Unit(benchmark::kMicrosecond);

void BM_PlaneFillByteWrites(benchmark::State& state) {
  graphics_mode_with_xor();
  VideoSegment screen = video_segment();
  for (auto _ : state) {
    for (uint32_t i = 0; i < plane_640x480; ++i) screen[static_cast<uint16_t>(i)] = 0xC3;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * plane_640x480);
}
BENCHMARK(BM_PlaneFillByteWrites)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPlane(benchmark::State& state) {
  std::vector<uint8_t> from(plane_640x480, 0xC3), to(plane_640x480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), plane_640x480);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * plane_640x480);
}
BENCHMARK(BM_MemcpyPlane)->Unit(benchmark::kMicrosecond);

}  // namespace
