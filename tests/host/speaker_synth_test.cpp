// The speaker synthesiser: pitch, level, silence outside the tones, soft
// gate edges, no aliasing, and a stream that does not depend on how it is
// cut into pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "host/speaker_synth.h"
#include "host_support.h"

namespace {

constexpr int rate = 44100;

size_t sample_of_us(uint64_t us) { return static_cast<size_t>(us * rate / 1000000); }

int max_jump(const std::vector<int16_t>& s, size_t from, size_t to) {
  int m = 0;
  for (size_t i = std::max<size_t>(from, 1); i <= to && i < s.size(); ++i)
    m = std::max(m, std::abs(s[i] - s[i - 1]));
  return m;
}

// The power of s[from, to) at `hz`, relative to the whole stretch's.
double relative_power_at(const std::vector<int16_t>& s, size_t from, size_t to, double hz) {
  std::complex<double> acc = 0;
  double total = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = s[i];
    acc += v * std::polar(1.0, -2 * M_PI * hz * static_cast<double>(i) / rate);
    total += v * v;
  }
  const double n = static_cast<double>(to - from);
  return (std::norm(acc) / n * 2) / total;
}

struct PitchCase {
  uint16_t divisor;
  double hz;
};

TEST(SpeakerSynth, SoundsTheTimersPitchAtASaneLevel) {
  const PitchCase cases[] = {{1331, 896.5}, {1491, 800.3}, {887, 1345.2}, {424, 2814.1}, {5423, 220.0}};
  for (const PitchCase& c : cases) {
    host::SpeakerSynth synth;
    synth.gate_open(c.divisor, 10000);
    synth.gate_close(210000);
    const std::vector<int16_t> s = synth.render(sample_of_us(300000));
    const auto stretches = host_test::sounding_stretches(s);
    ASSERT_EQ(stretches.size(), 1u) << c.divisor;
    EXPECT_NEAR(host_test::pitch_hz(s, stretches[0].first, stretches[0].second, rate), c.hz, c.hz * 0.01)
        << c.divisor;
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 6000) << c.divisor;
    EXPECT_LT(peak, 16000) << c.divisor;
  }
}

TEST(SpeakerSynth, IsSilentOutsideTheToneAndFadesAtTheGate) {
  host::SpeakerSynth synth;
  const uint64_t open_us = 50000, close_us = 150000;
  synth.gate_open(1331, open_us);
  synth.gate_close(close_us);
  const std::vector<int16_t> s = synth.render(sample_of_us(250000));
  const size_t open = sample_of_us(open_us), close = sample_of_us(close_us);
  const size_t fade = rate / 1000 + 2;  // the fade after the close, and a little
  for (size_t i = 0; i < s.size(); ++i) {
    if (i < open || i > close + fade) {
      ASSERT_EQ(s[i], 0) << "sample " << i;
    }
  }
  // The wave's own edges jump by thousands; at the gate the steps are small.
  EXPECT_GT(max_jump(s, open + fade, close - fade), 8000);
  EXPECT_LT(max_jump(s, open - 2, open + 8), 1200);
  EXPECT_LT(max_jump(s, close + fade - 12, close + fade + 2), 1200);
}

TEST(SpeakerSynth, KeepsEnergyAboveTheHearingRangeOutOfTheAudioBand) {
  // A square wave at 2814 Hz: its 11th harmonic (31.0 kHz) is above the
  // Nyquist frequency, and a naively sampled square folds it back to
  // 44.1 - 31.0 = 13.1 kHz at about 1/11 of the fundamental's amplitude.
  // The band-limited wave leaves almost nothing there.
  host::SpeakerSynth synth;
  synth.gate_open(424, 0);
  synth.gate_close(1000000);
  const std::vector<int16_t> s = synth.render(rate);
  const double fundamental = 1193182.0 / 424;
  const double alias = rate - 11 * fundamental;  // the 11th harmonic folded back
  ASSERT_GT(alias, 0);
  EXPECT_GT(relative_power_at(s, 2000, 40000, fundamental), 0.5);
  EXPECT_LT(relative_power_at(s, 2000, 40000, std::abs(alias)), 1e-4);
}

TEST(SpeakerSynth, AStreamCutIntoPiecesIsTheSameAsOneRender) {
  auto feed = [](host::SpeakerSynth& synth) {
    synth.gate_open(1331, 1000);
    synth.gate_close(40000);
    synth.gate_open(887, 40000);  // a new divisor while sounding
    synth.gate_close(90000);
    synth.gate_open(424, 120000);
    synth.gate_close(130000);
  };
  host::SpeakerSynth whole, pieces;
  feed(whole);
  feed(pieces);
  const std::vector<int16_t> a = whole.render(8000);
  std::vector<int16_t> b;
  for (size_t n : {1u, 7u, 256u, 1000u, 3u, 6733u}) {
    const std::vector<int16_t> part = pieces.render(n);
    b.insert(b.end(), part.begin(), part.end());
  }
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a, b);
  EXPECT_EQ(pieces.position(), 8000u);
}

TEST(SpeakerSynth, EventsArrivingLateTakeEffectAtTheNextSample) {
  host::SpeakerSynth synth;
  const std::vector<int16_t> before = synth.render(1000);
  for (int16_t v : before) ASSERT_EQ(v, 0);
  // The gate opened "in the past" (a live stream that ran ahead): the tone
  // starts now, with its fade, instead of jumping in mid-wave.
  synth.gate_open(1331, 0);
  const std::vector<int16_t> s = synth.render(2000);
  EXPECT_EQ(s[0], 0);
  EXPECT_LT(max_jump(s, 0, 8), 1200);
  EXPECT_GT(max_jump(s, 100, 1999), 8000);
  // An open gate sounds until its close arrives.
  EXPECT_GT(max_jump(synth.render(20000), 19000, 19999), 8000);
  synth.gate_close(0);
  const std::vector<int16_t> after = synth.render(2000);
  for (size_t i = 100; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << i;
}

TEST(SpeakerSynth, PitchesAboveTheBandAreSilentAndSkippingMovesOn) {
  host::SpeakerSynth synth;
  synth.gate_open(2, 0);  // 298 kHz
  for (int16_t v : synth.render(4410)) ASSERT_EQ(v, 0);
  synth.gate_close(100000);
  synth.skip_to(10000);
  EXPECT_EQ(synth.position(), 10000u);
  synth.skip_to(5000);  // never backwards
  EXPECT_EQ(synth.position(), 10000u);
  // The samples up to a time include the fade after a close there.
  EXPECT_GE(synth.samples_until(1000000), 44100u + 44);
}

}  // namespace
