// Speed of the frame display module, each draw beside a memcpy of the
// 153,600 bytes of four 640x480 planes in the same run: the sample's full
// frame 0 by each function code, its delta frame 1, and a delta frame that
// changes every byte of every plane; and the encoder, full and delta.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "apps/frames/encoder.h"
#include "apps/frames/sample.h"
#include "bench/side_by_side.h"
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

// PC time moved on into the next vertical retrace, so that the draw's wait
// ends at its first look.
void into_retrace() {
  pc::Machine& m = pc::machine();
  while (!m.in_vertical_retrace()) m.clock.advance_us(50);
}

// A fresh PC in the sample's mode.
void fresh_pc() {
  pc::machine().reset();
  frame_display_reset();
  frame_display(sample(0), frame::code_set_mode);
}

// The baseline of every draw.
struct MemcpyFourPlanes {
  std::vector<uint8_t> from = std::vector<uint8_t>(four_planes, 0x5A), to = std::vector<uint8_t>(four_planes);
  void operator()() {
    std::memcpy(to.data(), from.data(), four_planes);
    benchmark::ClobberMemory();
  }
};

// Full frame 0 drawn with `code`. The header was parsed by the mode set;
// the logic draws start from the write state a reset gives.
void BM_FullFrameDecode(benchmark::State& state, uint16_t code) {
  fresh_pc();
  frame_display(sample(0), frame::code_draw_replace);
  bench::side_by_side(
      state,
      [] {
        frame_display(sample(0), frame::code_reset_write);
        into_retrace();
      },
      [code] { frame_display(sample(0), code); }, MemcpyFourPlanes{});
  benchmark::DoNotOptimize(pc::machine().vga.planes_at(0));
}
BENCHMARK_CAPTURE(BM_FullFrameDecode, replace, frame::code_draw_replace)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullFrameDecode, and, frame::code_draw_and)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullFrameDecode, or, frame::code_draw_or)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FullFrameDecode, xor, frame::code_draw_xor)->Unit(benchmark::kMicrosecond);

// The bytes a delta frame changes: how many of the 153,600 plane bytes its
// XOR touches with a value other than 0, counted on a scratch PC.
double changed_bytes(FarPtr header, FarPtr delta) {
  fresh_pc();
  frame_display(header, frame::query_plane_data);
  std::vector<uint32_t> before(38400);
  for (uint16_t o = 0; o < 38400; ++o) before[o] = pc::machine().vga.planes_at(o);
  frame_display(delta, frame::code_draw_replace);
  double changed = 0;
  for (uint16_t o = 0; o < 38400; ++o) {
    const uint32_t x = before[o] ^ pc::machine().vga.planes_at(o);
    for (int p = 0; p < 4; ++p) changed += ((x >> (8 * p)) & 0xFF) != 0;
  }
  return changed;
}

// Delta frame 1 of the sample drawn over and over: every second draw puts
// frame 0's picture back.
void BM_DeltaFrameDecode(benchmark::State& state) {
  const uint16_t delta_at = [] {
    fresh_pc();
    return frame_display(sample(1), frame::query_plane_data);
  }();
  const double changed = changed_bytes(sample(1), sample(1, delta_at));
  fresh_pc();
  frame_display(sample(0), frame::code_draw_replace);
  frame_display(sample(1), frame::query_plane_data);
  bench::side_by_side(
      state, into_retrace, [delta_at] { frame_display(sample(1, delta_at), frame::code_draw_replace); },
      MemcpyFourPlanes{});
  state.counters["changed_bytes"] = changed;
  state.counters["delta_bytes"] = static_cast<double>(samples()[1].size() - delta_at);
}
BENCHMARK(BM_DeltaFrameDecode)->Unit(benchmark::kMicrosecond);

// A delta frame of four planes whose every byte changes: each plane 150
// items of no skip and 256 literal bytes, none of them 0.
std::vector<uint8_t> every_byte_delta() {
  std::vector<uint8_t> frame = {0, 0};  // no tags
  uint32_t seed = 12345;
  for (int plane = 0; plane < 4; ++plane) {
    for (int item = 0; item < 38400 / 256; ++item) {
      frame.push_back(0);  // skip nothing
      frame.push_back(0);  // 256 literal bytes
      for (int i = 0; i < 256; ++i) {
        seed = seed * 1103515245u + 12345u;
        frame.push_back(static_cast<uint8_t>((seed >> 16) % 255 + 1));
      }
    }
  }
  return frame;
}

void BM_DeltaFrameChangingEveryByte(benchmark::State& state) {
  static const std::vector<uint8_t> delta = every_byte_delta();
  const FarPtr frame = far_pointer(delta.data(), delta.size());
  const double changed = changed_bytes(sample(1), frame);
  fresh_pc();
  frame_display(sample(0), frame::code_draw_replace);
  frame_display(sample(1), frame::query_plane_data);  // a delta header: 4 planes from plane 0
  bench::side_by_side(
      state, into_retrace, [frame] { frame_display(frame, frame::code_draw_replace); }, MemcpyFourPlanes{});
  state.counters["changed_bytes"] = changed;
}
BENCHMARK(BM_DeltaFrameChangingEveryByte)->Unit(benchmark::kMicrosecond);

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
