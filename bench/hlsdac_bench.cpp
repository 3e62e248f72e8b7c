// The cost of one call of the HLS palette routine on the emulated VGA: one
// register as after a key press, and all sixteen in one run.
#include <benchmark/benchmark.h>

#include "colour/hlsdac.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"

namespace {

void start_in_mode_18() {
  pc::machine().reset();
  REGS regs{};
  regs.h.al = 18;
  int86(0x10, &regs, &regs);
}

void hlsdac_one_register(benchmark::State& state) {
  start_in_mode_18();
  float hue = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(hlsdac(0.5f, hue, hue, 0.5f, 1, 7, 1));
    hue = hue < 0.99f ? hue + 0.001f : 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(hlsdac_one_register);

void hlsdac_sixteen_registers(benchmark::State& state) {
  start_in_mode_18();
  for (auto _ : state) benchmark::DoNotOptimize(hlsdac(1.0f, 0.0f, 1.0f, 1.0f, 16, 0, 1));
  state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(hlsdac_sixteen_registers);

}  // namespace
