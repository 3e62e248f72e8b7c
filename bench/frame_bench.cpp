// Speed of the frame display module on the sample animation: a full frame
// drawn by replacing the screen's bytes, the same by XOR with the screen, a
// delta frame, each beside a memcpy of the 153,600 bytes of four 640x480
// planes (the ratio is the figure); and the encoder, full and delta.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "apps/frames/encoder.h"
#include "apps/frames/sample.h"
#include "frame/frame_display.h"
#include "pc/machine.h"

namespace {

constexpr size_t four_planes = 4 * 38400;

// The sample frames, made once.
const std::vector<std::vector<uint8_t>>& samples() {
  static const std::vector<std::vector<uint8_t>> frames = frames::sample_frames();
  return frames;
}

FarPtr sample(int k, uint32_t offset = 0) {
  return far_offset(far_pointer(samples()[k].data(), samples()[k].size()), offset);
}

// PC time moved on into the next vertical retrace (outside the timing), so
// that the draw's wait ends at its first look.
void into_retrace(benchmark::State& state) {
  state.PauseTiming();
  pc::Machine& m = pc::machine();
  while (!m.in_vertical_retrace()) m.clock.advance_us(50);
  state.ResumeTiming();
}

// A fresh PC in the sample's mode.
void fresh_pc() {
  pc::machine().reset();
  frame_display_reset();
  frame_display(sample(0), frame::code_set_mode);
}

// A full frame drawn with `code`: replacing the screen's bytes or XOR.
void BM_FrameDraw(benchmark::State& state, uint16_t code) {
  fresh_pc();
  for (auto _ : state) {
    into_retrace(state);
    frame_display(sample(0), frame::code_reset_write);
    frame_display(sample(0), code);
  }
  benchmark::DoNotOptimize(pc::machine().vga.planes_at(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * four_planes);
}
BENCHMARK_CAPTURE(BM_FrameDraw, replace, frame::code_draw_replace)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameDraw, xor, frame::code_draw_xor)->Unit(benchmark::kMicrosecond);

// Delta frame 1 of the sample drawn over and over: every second draw puts
// frame 0's picture back.
void BM_FrameDrawDelta(benchmark::State& state) {
  fresh_pc();
  frame_display(sample(0), frame::code_draw_replace);
  const uint16_t delta_at = frame_display(sample(1), frame::query_plane_data);
  for (auto _ : state) {
    into_retrace(state);
    frame_display(sample(1, delta_at), frame::code_draw_replace);
  }
  benchmark::DoNotOptimize(pc::machine().vga.planes_at(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * four_planes);
}
BENCHMARK(BM_FrameDrawDelta)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFourPlanes(benchmark::State& state) {
  std::vector<uint8_t> from(four_planes, 0x5A), to(four_planes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), four_planes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * four_planes);
}
BENCHMARK(BM_MemcpyFourPlanes)->Unit(benchmark::kMicrosecond);

void BM_EncodeFullFrame(benchmark::State& state) {
  const frames::Picture16 picture = frames::sample_picture(0);
  size_t bytes = 0;
  for (auto _ : state) bytes = frames::encode_full_frame(picture).size();
  state.counters["frame_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFullFrame)->Unit(benchmark::kMillisecond);

void BM_EncodeDeltaFrame(benchmark::State& state) {
  const frames::Picture16 before = frames::sample_picture(0), after = frames::sample_picture(1);
  size_t bytes = 0;
  for (auto _ : state) bytes = frames::encode_delta_frame(before, after).size();
  state.counters["frame_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeDeltaFrame)->Unit(benchmark::kMillisecond);

}  // namespace
