// Live sound: the speaker's stretches come out of the audio callback a small
// fixed time behind the fine clock, with their lengths kept, whatever the
// device's clock and callback timing do.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl_audio.h"

namespace {

using host::LiveSound;

constexpr double chunk_us = LiveSound::chunk_samples * 1e6 / LiveSound::sample_rate;

struct SoundCase {
  const char* name;
  double clock_ratio;        // fine-clock time per device chunk, in chunks
  double early_us;           // every other callback comes this much early
  uint64_t open_us;          // when the gate opens, on the fine clock
  uint64_t length_us;        // how long it stays open
  uint64_t open_report_lag;  // the opening is reported this much late
};

const SoundCase sound_cases[] = {
    {"steady", 1.0, 0, 1500000, 100000, 0},
    {"callbacks in pairs", 1.0, 0.9 * chunk_us, 1500000, 100000, 0},
    {"device clock slower", 1.02, 0, 9000000, 100000, 0},
    {"device clock faster", 0.98, 0, 9000000, 100000, 0},
    {"faster, in pairs", 0.98, 0.9 * chunk_us, 9000000, 100000, 0},
    // A long tone while the clocks drift apart: the drift within it cannot
    // be corrected without a click, so it is kept small here, as in life.
    {"long tone, drifting", 0.999, 0.5 * chunk_us, 5000000, 1000000, 0},
    {"short tone", 1.0, 0, 1500000, 10000, 0},
    {"opening reported late", 1.0, 0, 1500000, 100000, 30000},
};

struct Heard {
  size_t first = 0, last = 0;  // first and last loud sample
  double render_lag_us = 0;    // how long after the opening its first sample was rendered
  bool any = false;
};

Heard simulate(const SoundCase& c) {
  LiveSound sound;
  std::vector<int16_t> out;
  std::vector<double> chunk_time;
  const uint64_t close_us = c.open_us + c.length_us;
  bool opened = false, closed = false;
  const double start_us = 1000000;
  const int chunks = static_cast<int>((close_us + 300000 - start_us) / (chunk_us * c.clock_ratio));
  std::vector<int16_t> buffer(LiveSound::chunk_samples);
  for (int k = 0; k < chunks; ++k) {
    double now = start_us + k * chunk_us * c.clock_ratio;
    if (k % 2 == 0) now -= c.early_us;
    // The program reports each edge as it happens, before any later callback.
    if (!opened && now >= static_cast<double>(c.open_us + c.open_report_lag)) {
      sound.speaker_opened(1193, c.open_us);
      opened = true;
    }
    if (opened && !closed && now >= static_cast<double>(close_us)) {
      sound.speaker_closed(1193, c.open_us, close_us);
      closed = true;
    }
    sound.fill(buffer.data(), buffer.size(), static_cast<uint64_t>(now));
    out.insert(out.end(), buffer.begin(), buffer.end());
    chunk_time.push_back(now);
  }
  Heard heard;
  for (size_t i = 0; i < out.size(); ++i) {
    if (std::abs(out[i]) < 3000) continue;
    if (!heard.any) heard.first = i;
    heard.any = true;
    heard.last = i;
  }
  if (heard.any) heard.render_lag_us = chunk_time[heard.first / LiveSound::chunk_samples] - c.open_us;
  return heard;
}

TEST(LiveSound, StretchesSoundForTheirLengthAndSoonAfterTheyHappen) {
  for (const SoundCase& c : sound_cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = simulate(c);
    ASSERT_TRUE(heard.any);
    // The length in samples, within the fades and half a period.
    const double expected = c.length_us * 1e-6 * LiveSound::sample_rate;
    EXPECT_NEAR(static_cast<double>(heard.last - heard.first), expected, 100.0);
    // Rendered after the opening was reported, and early enough that with
    // one more chunk in the device it is heard within 50 ms.
    EXPECT_GE(heard.render_lag_us, 0.0);
    EXPECT_LT(heard.render_lag_us + chunk_us, 50000.0 + c.open_report_lag);
  }
}

TEST(LiveSound, CallbackFollowsThePublishedClock) {
  LiveSound sound;
  std::vector<int16_t> buffer(LiveSound::chunk_samples, 1234);
  // Before the program's first report the device gets silence and the
  // timeline does not move.
  sound.fill_now(buffer.data(), buffer.size());
  for (int16_t v : buffer) ASSERT_EQ(v, 0);
  EXPECT_EQ(sound.synth().position(), 0u);
  // Then it renders at the fine clock's place (give or take the real time
  // that passes in this test).
  sound.publish_clock(5000000);
  sound.fill_now(buffer.data(), buffer.size());
  const double at_s = static_cast<double>(sound.synth().position()) / LiveSound::sample_rate;
  EXPECT_GT(at_s, 4.9);
  EXPECT_LT(at_s, 6.0);
}

TEST(LiveSound, NothingSoundsWithoutTheGate) {
  LiveSound sound;
  std::vector<int16_t> buffer(LiveSound::chunk_samples);
  for (int k = 0; k < 200; ++k) {
    sound.fill(buffer.data(), buffer.size(), 1000000 + static_cast<uint64_t>(k * chunk_us));
    for (int16_t v : buffer) ASSERT_EQ(v, 0);
  }
}

}  // namespace

namespace {

// The real device path on SDL's dummy audio driver (no sound card needed):
// the device asks for samples and the timeline follows the fine clock.
TEST(SdlSpeakerOutput, DevicePullsTheStreamAlongTheFineClock) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  LiveSound sound;
  host::SdlSpeakerOutput output(sound);
  std::string error;
  ASSERT_TRUE(output.open(error)) << error;
  sound.publish_clock(3000000);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (output.callbacks() < 4 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(output.callbacks(), 4u);
  // At least as far as where the fine clock stood when it was published.
  EXPECT_GE(sound.synth().position(), static_cast<uint64_t>(2.9 * LiveSound::sample_rate));
}

}  // namespace
