// Host times of the console module's busy loops, a calibration pass and a
// speaker pass (both the PC's counting loop, so they cost the same PC time
// whatever the host takes), and how long a calibrated tone 1 sounds on a
// host that keeps to its own clock.
#include <benchmark/benchmark.h>

#include <chrono>

#include "console/tones.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/script_player.h"
#include "machine/machine_services.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t passes = 65535;

void BM_CalibrationPass(benchmark::State& state) {
  for (auto _ : state) busy_wait(passes);
  state.counters["s_per_pass"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * passes,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalibrationPass);

void BM_SpeakerPass(benchmark::State& state) {
  pc::machine().reset();
  for (auto _ : state) speaker_tone(1331, passes);
  state.counters["s_per_pass"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * passes,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpeakerPass);

// Tone 1 after calibration, on a headless host that keeps PC time to the
// host's clock (as the window does): how long it takes on the host's clock
// (its note of about 227 ms and the pause after it), against the PC time
// it takes, and the difference.
void BM_PacedToneOneLength(benchmark::State& state) {
  host::HostOptions options;
  options.headless = true;
  options.real_time = true;
  double host_ms = 0, pc_ms = 0;
  for (auto _ : state) {
    pc::machine().reset();
    host::ScriptPlayer no_script;
    const auto front_end = host::create_headless_host(options, no_script);
    pc::machine().host = front_end.get();
    calibrate_speed();
    front_end->idle();  // the pacing starts here
    const uint64_t pc_start = pc::machine().clock.now_ns();
    const auto start = std::chrono::steady_clock::now();
    play_tone(tone_prompt);
    host_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    pc_ms = static_cast<double>(pc::machine().clock.now_ns() - pc_start) / 1e6;
    pc::machine().host = nullptr;
  }
  state.counters["host_ms"] = host_ms;
  state.counters["pc_ms"] = pc_ms;
  state.counters["error_ms"] = host_ms - pc_ms;
}
BENCHMARK(BM_PacedToneOneLength)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
