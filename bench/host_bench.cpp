// Host benchmarks: the processor the PC's side of waiting for a key costs,
// on a headless host that sleeps through every wait it is given (no window:
// the window's own idle is in window_bench.cpp), for a program polling
// kbhit and for getch; and the speaker synthesiser's rendering speed
// against real time.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

#include "host/pc_time.h"
#include "host/speaker_synth.h"
#include "pc/dos_console.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"

namespace {

// A host with a keyboard nobody types on: every wait passes idle, and PC
// time moves on by as much, as a real host's does.
class SilentKeyboardHost : public pc::HostLink {
 public:
  void wait_for_input(int timeout_ms) override {
    host::sleep_ms(timeout_ms);
    pc::machine().clock.advance_us(static_cast<uint64_t>(timeout_ms) * 1000);
  }
};

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Runs `wait_once` for about three seconds of wall time and reports the
// processor time it took as a percentage of one core.
template <typename F>
void idle_for_three_seconds(benchmark::State& state, F wait_once) {
  using clock = std::chrono::steady_clock;
  double cpu_total = 0, wall_total = 0, polls_total = 0;
  for (auto _ : state) {
    pc::machine().reset();
    SilentKeyboardHost host;
    pc::machine().host = &host;
    const double cpu0 = process_cpu_seconds();
    const auto wall0 = clock::now();
    long polls = 0;
    while (clock::now() - wall0 < std::chrono::seconds(3)) {
      wait_once();
      ++polls;
    }
    cpu_total += process_cpu_seconds() - cpu0;
    wall_total += std::chrono::duration<double>(clock::now() - wall0).count();
    pc::machine().host = nullptr;
    polls_total += static_cast<double>(polls);
  }
  state.counters["cpu_percent_of_core"] = wall_total > 0 ? 100.0 * cpu_total / wall_total : 0;
  state.counters["polls_per_s"] = wall_total > 0 ? polls_total / wall_total : 0;
}

// A program that reads nothing but kbhit: each call sleeps until a key
// would come, up to a second.
void BM_HeadlessIdleKbhitLoop(benchmark::State& state) {
  idle_for_three_seconds(state, [] { benchmark::DoNotOptimize(kbhit()); });
}
BENCHMARK(BM_HeadlessIdleKbhitLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program polling kbhit and reading the clock between, as a caret that
// blinks on it does: each call sleeps until the next clock tick.
void BM_HeadlessIdleKbhitClockLoop(benchmark::State& state) {
  idle_for_three_seconds(state, [] {
    REGS regs{};
    regs.h.ah = 0x2C;
    int86(0x21, &regs, &regs);
    benchmark::DoNotOptimize(kbhit());
  });
}
BENCHMARK(BM_HeadlessIdleKbhitClockLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessIdleGetchWait(benchmark::State& state) {
  // getch's own loop: the host is asked as getch asks, a second at a time.
  idle_for_three_seconds(state, [] { pc::machine().wait_for_input(1000); });
}
BENCHMARK(BM_HeadlessIdleGetchWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One second of sound with a tone sounding throughout: how many times
// faster than real time the synthesiser renders.
void BM_SynthRenderSecond(benchmark::State& state) {
  std::vector<int16_t> out(host::SpeakerSynth::default_sample_rate);
  double seconds = 0;
  for (auto _ : state) {
    host::SpeakerSynth synth;
    synth.gate_open(static_cast<uint16_t>(state.range(0)), 0);
    const auto t0 = std::chrono::steady_clock::now();
    synth.render(out.data(), out.size());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["times_real_time"] = seconds > 0 ? state.iterations() / seconds : 0;
}
BENCHMARK(BM_SynthRenderSecond)->Arg(1331)->Arg(424)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
