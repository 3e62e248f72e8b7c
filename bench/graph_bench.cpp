// Speed of the graphics library's heavy operations in mode 12h (a screen
// of text, a full-screen fill, saving and restoring the command panel's
// area) and of turning a 640x480 frame into a picture.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

void BM_GraphFilledScreen(benchmark::State& state) {
  start_mode18();
  short colour = 0;
  for (auto _ : state) {
    gr_setcolor(colour);
    colour = static_cast<short>((colour + 1) & 15);
    gr_rectangle(GR_FILL, 0, 0, 639, 479);
  }
}
BENCHMARK(BM_GraphFilledScreen)->Unit(benchmark::kMicrosecond);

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

void BM_RenderScreen640x480(benchmark::State& state) {
  start_mode18();
  for (short i = 1; i <= 15; ++i) {
    gr_setcolor(i);
    gr_rectangle(GR_FILL, static_cast<short>(40 * i - 20), 112, static_cast<short>(40 * i + 19), 239);
  }
  gr_outtext("Register   :  7    ");
  pc::Picture picture;
  for (auto _ : state) {
    pc::render_screen(pc::machine(), picture);
    benchmark::DoNotOptimize(picture.rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_RenderScreen640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
