// PC time on the host: what one emulated counting pass costs the host, what
// a whole tone costs a headless run (no waiting: only its passes), and how
// far a paced long tone's real length strays from its PC time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "console/tones.h"
#include "host/headless.h"
#include "machine/machine_services.h"
#include "pc/counting_loop.h"
#include "pc/cpu.h"
#include "pc/machine.h"

namespace {

// The host's time for one pass of the PC's counting loop, slices and PC
// time included, at the default speed (where a pass is 755 ns of PC time).
void BM_EmulatedPass(benchmark::State& state) {
  pc::machine().reset();
  constexpr uint32_t passes = 1000000;
  for (auto _ : state) counting_loop(passes);
  state.counters["host_s_per_pass"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * passes,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pc_ns_per_pass"] = pc::machine().cpu.pass_ns();
}
BENCHMARK(BM_EmulatedPass)->Unit(benchmark::kMillisecond);

// The host's time for tone 1 in a headless run, where PC time does not
// wait for the host's clock: what its counting passes cost the host.
void BM_HeadlessToneOneHostTime(benchmark::State& state) {
  pc::machine().reset();
  calibrate_speed();
  for (auto _ : state) play_tone(tone_prompt);
}
BENCHMARK(BM_HeadlessToneOneHostTime)->Unit(benchmark::kMillisecond);

// A two-second tone on a paced host: its length on the host's clock minus
// its length in PC time. The processor may run up to Pacer::max_lead
// ahead, so the error lies between minus that lead and the host's lateness
// in waking the program.
void BM_PacingErrorOverALongTone(benchmark::State& state) {
  host::HostOptions options;
  options.headless = true;
  options.real_time = true;
  double total = 0, worst_early = 0, worst_late = 0;
  for (auto _ : state) {
    pc::machine().reset();
    host::ScriptPlayer no_script;
    const auto host = host::create_headless_host(options, no_script);
    pc::machine().host = host.get();
    host->idle();  // the pacing starts here
    const uint32_t passes = static_cast<uint32_t>(2e9 / pc::machine().cpu.pass_ns());
    const auto start = std::chrono::steady_clock::now();
    speaker_tone(1331, passes);
    const double host_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto& s = pc::machine().pit_speaker.stretches().back();
    const double error = host_ms - static_cast<double>(s.close_us - s.open_us) / 1000.0;
    total += error;
    worst_early = std::min(worst_early, error);
    worst_late = std::max(worst_late, error);
    pc::machine().host = nullptr;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["error_ms"] = total / n;
  state.counters["most_early_ms"] = worst_early;
  state.counters["most_late_ms"] = worst_late;
}
BENCHMARK(BM_PacingErrorOverALongTone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
