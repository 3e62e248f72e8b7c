// The import's inversion of all 262,144 6-bit VGA colours to five-decimal
// hue, lightness and saturation, each answer checked by running hlsdac: the
// time of one sweep, the share of colours reached exactly, and how many of
// those out of reach fall in each of the three gaps the routine's rounding
// leaves (why_out_of_reach: red 63; blue 63 with red above green; green and
// blue 63 with red below 62). A colour out of reach outside those gaps, or
// one found inside them, counts as "other".
#include <benchmark/benchmark.h>

#include "apps/tinta_palette/inversion.h"

namespace {

using namespace tinta_palette;

void inversion_of_every_colour(benchmark::State& state) {
  start_pc();
  Inverter inverter;
  int64_t reached = 0, red_top = 0, blue_top = 0, cyan_top = 0, other = 0, wrong = 0;
  for (auto _ : state) {
    reached = red_top = blue_top = cyan_top = other = wrong = 0;
    for (int i = 0; i < 64 * 64 * 64; ++i) {
      const Rgb6 c{static_cast<uint8_t>(i >> 12), static_cast<uint8_t>((i >> 6) & 63),
                   static_cast<uint8_t>(i & 63)};
      GridHls v;
      if (inverter.invert(c, v)) {
        ++reached;
        Rgb6 shown;
        run_hlsdac(1, grid_value(v.lightness), grid_value(v.hue), grid_value(v.saturation), &shown);
        if (!same_colour(shown, c)) ++wrong;
        if (why_out_of_reach(c)) ++other;
      } else if (!why_out_of_reach(c)) {
        ++other;
      } else if (c.r == 63) {
        ++red_top;
      } else if (c.b == 63 && c.r > c.g) {
        ++blue_top;
      } else {
        ++cyan_top;
      }
    }
  }
  state.counters["reached"] = static_cast<double>(reached);
  state.counters["share_pct"] = 100.0 * static_cast<double>(reached) / (64.0 * 64 * 64);
  state.counters["out_red63"] = static_cast<double>(red_top);
  state.counters["out_blue63_red_above_green"] = static_cast<double>(blue_top);
  state.counters["out_green_blue63_red_below62"] = static_cast<double>(cyan_top);
  state.counters["out_other"] = static_cast<double>(other);
  state.counters["wrong"] = static_cast<double>(wrong);
  state.counters["hlsdac_runs_per_colour"] =
      static_cast<double>(inverter.probes()) / (static_cast<double>(state.iterations()) * 64 * 64 * 64);
}
BENCHMARK(inversion_of_every_colour)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
