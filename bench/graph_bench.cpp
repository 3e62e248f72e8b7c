// Speed of the graphics library's heavy operations in mode 12h (a screen
// of text, a full-screen fill, saving and restoring the command panel's
// area) and of turning a 640x480 frame into a picture, the fill and the
// picture each beside a plain memory operation of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/screen_render.h"

namespace {

void start_mode18() {
  pc::machine().reset();
  gr_setvideomode(18);
}

void BM_GraphTextFullScreen(benchmark::State& state) {
  start_mode18();
  std::string row;
  for (int c = 0; c < 80; ++c) row.push_back(static_cast<char>(' ' + c));
  for (auto _ : state) {
    for (short r = 1; r <= 30; ++r) {
      gr_settextposition(r, 1);
      gr_outtext(row.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * 80 * 30);
}
BENCHMARK(BM_GraphTextFullScreen)->Unit(benchmark::kMicrosecond);

// The whole screen filled, replacing every pixel: 38,400 addresses of four
// planes, 153,600 plane bytes, against a memset of as many bytes.
void BM_FullScreenFill(benchmark::State& state) {
  start_mode18();
  short colour = 0;
  std::vector<uint8_t> plain(4 * 38400);
  bench::side_by_side(
      state,
      [&] {
        gr_setcolor(colour);
        colour = static_cast<short>((colour + 1) & 15);
        gr_rectangle(GR_FILL, 0, 0, 639, 479);
      },
      [&] {
        std::memset(plain.data(), colour, plain.size());
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_FullScreenFill)->Unit(benchmark::kMicrosecond);

void BM_GraphPanelImage(benchmark::State& state) {
  start_mode18();
  for (short i = 1; i <= 15; ++i) {
    gr_setcolor(i);
    gr_rectangle(GR_FILL, static_cast<short>(40 * i - 20), 112, static_cast<short>(40 * i + 19), 479);
  }
  std::vector<unsigned char> image(static_cast<size_t>(gr_imagesize(440, 256, 631, 479)));
  for (auto _ : state) {
    gr_getimage(440, 256, 631, 479, image.data());
    gr_putimage(440, 256, image.data());
  }
}
BENCHMARK(BM_GraphPanelImage)->Unit(benchmark::kMicrosecond);

// The 640x480 picture of a screen of colour bars and text, 1,228,800 bytes
// of RGB, against a memcpy of as many bytes.
void BM_RenderPlanesToRgb(benchmark::State& state) {
  start_mode18();
  for (short i = 1; i <= 15; ++i) {
    gr_setcolor(i);
    gr_rectangle(GR_FILL, static_cast<short>(40 * i - 20), 112, static_cast<short>(40 * i + 19), 239);
  }
  gr_outtext("Register   :  7    ");
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  std::vector<uint32_t> from(640 * 480, 0x123456), to(640 * 480);
  bench::side_by_side(
      state,
      [&] {
        pc::render_screen(pc::machine(), picture);
        benchmark::DoNotOptimize(picture.rgb.data());
      },
      [&] {
        std::memcpy(to.data(), from.data(), to.size() * sizeof to[0]);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_RenderPlanesToRgb)->Unit(benchmark::kMicrosecond);

}  // namespace
