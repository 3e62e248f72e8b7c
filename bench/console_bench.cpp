// Host times of the console module's busy loops, a calibration pass and a
// speaker pass (both the PC's counting loop, so they cost the same PC time
// whatever the host takes), and the length of a calibrated tone 1.
#include <benchmark/benchmark.h>

#include "console/tones.h"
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

// Tone 1 after calibration: 50,000 x 1485 / 327,675 = about 227 ms of PC
// time at any processor speed.
void BM_CalibratedToneOne(benchmark::State& state) {
  pc::machine().reset();
  calibrate_speed();
  for (auto _ : state) {
    const size_t before = pc::machine().pit_speaker.stretches().size();
    play_tone(tone_prompt);
    const auto& s = pc::machine().pit_speaker.stretches();
    if (s.size() > before)
      state.counters["tone_ms"] = static_cast<double>(s.back().close_us - s.back().open_us) / 1000.0;
  }
  state.counters["speed_factor"] = speed_factor;
}
BENCHMARK(BM_CalibratedToneOne)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
