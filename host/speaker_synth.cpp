// The speaker synthesiser: every stretch of sound is a square wave whose
// edges are band-limited steps (the integral of a windowed sinc), shaped
// by short raised-cosine fades where the gate opens and closes so that
// neither the edges nor the gate click.
#include "host/speaker_synth.h"

#include <algorithm>
#include <cmath>

#include "pc/timer_ports.h"

namespace host {
namespace {

constexpr double pi = 3.14159265358979323846;
// Half the width of the step kernel, in samples, and its cut-off in cycles
// per sample (0.40: about 17.6 kHz at 44.1 kHz, so the window's transition
// band ends near the Nyquist frequency).
constexpr int kernel_half_width = 24;
constexpr double cutoff = 0.40;
// Table points per sample.
constexpr int oversampling = 64;
// Length of the fade in and the fade out at the gate, in seconds.
constexpr double fade_seconds = 0.001;

std::vector<float> make_step() {
  const int points = 2 * kernel_half_width * oversampling + 1;
  // The windowed sinc (Blackman window) at each table point...
  std::vector<double> kernel(points);
  for (int i = 0; i < points; ++i) {
    const double x = static_cast<double>(i - kernel_half_width * oversampling) / oversampling;
    const double arg = 2.0 * cutoff * x;
    const double sinc = arg == 0.0 ? 1.0 : std::sin(pi * arg) / (pi * arg);
    const double w = static_cast<double>(i) / (points - 1);
    const double blackman = 0.42 - 0.5 * std::cos(2 * pi * w) + 0.08 * std::cos(4 * pi * w);
    kernel[i] = sinc * blackman;
  }
  // ...integrated (trapezoids) into a step that rises from 0 to 1.
  std::vector<double> step(points);
  double sum = 0;
  step[0] = 0;
  for (int i = 1; i < points; ++i) {
    sum += 0.5 * (kernel[i - 1] + kernel[i]);
    step[i] = sum;
  }
  std::vector<float> table(points);
  for (int i = 0; i < points; ++i) table[i] = static_cast<float>(step[i] / sum);
  table[points - 1] = 1;
  return table;
}

// The fade in from `start` and the fade out from `stop` (< 0: none yet).
double envelope(double n, double start, double stop, double fade) {
  if (n < start) return 0;
  double e = n >= start + fade ? 1.0 : 0.5 - 0.5 * std::cos(pi * (n - start) / fade);
  if (stop >= 0 && n >= stop) e *= n >= stop + fade ? 0.0 : 0.5 + 0.5 * std::cos(pi * (n - stop) / fade);
  return e;
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sample_rate, double amplitude)
    : sample_rate_(sample_rate > 0 ? sample_rate : default_sample_rate),
      amplitude_(std::clamp(amplitude, 0.0, 0.9)),
      fade_samples_(fade_seconds * sample_rate_),
      step_(make_step()) {}

double SpeakerSynth::sample_of(uint64_t time_us) const {
  return static_cast<double>(time_us) * sample_rate_ / 1e6;
}

void SpeakerSynth::gate_open(uint16_t divisor, uint64_t time_us) {
  std::lock_guard<std::mutex> lock(mutex_);
  const double at = std::max(sample_of(time_us), static_cast<double>(position_));
  if (!tones_.empty() && tones_.back().stop < 0) tones_.back().stop = at;
  Tone tone;
  tone.start = at;
  tone.half_period = (divisor ? divisor : timer::full_count) / double{timer::input_hz} / 2.0 * sample_rate_;
  tones_.push_back(tone);
}

void SpeakerSynth::gate_close(uint64_t time_us) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tones_.empty() || tones_.back().stop >= 0) return;
  tones_.back().stop = std::max(sample_of(time_us), static_cast<double>(position_));
}

// The band-limited square wave of `tone` at sample n, times its fades. The
// wave is +1 from start for half a period, then -1, and so on; the steps
// between them (also those before start, which the fade hides) are at
// start + k * half_period.
double SpeakerSynth::value_at(const Tone& tone, double n) const {
  const double e = envelope(n, tone.start, tone.stop, fade_samples_);
  if (e == 0.0) return 0.0;
  const double h = tone.half_period;
  // A pitch above the kernel's cut-off is not heard at all.
  if (sample_rate_ / (2.0 * h) > cutoff * sample_rate_) return 0.0;
  const double rel = n - tone.start;
  // The level before the first step within the kernel's reach, then every
  // step in reach as a band-limited step.
  const long k_first = static_cast<long>(std::floor((rel - kernel_half_width) / h)) + 1;
  const long k_last = static_cast<long>(std::floor((rel + kernel_half_width) / h));
  double v = ((k_first - 1) % 2 == 0) ? 1.0 : -1.0;
  const double last_point = static_cast<double>(step_.size() - 1);
  for (long k = k_first; k <= k_last; ++k) {
    const double pos = (rel - k * h + kernel_half_width) * oversampling;
    double step;
    if (pos <= 0) {
      step = 0;
    } else if (pos >= last_point) {
      step = 1;
    } else {
      const size_t i = static_cast<size_t>(pos);
      const double f = pos - i;
      step = step_[i] * (1 - f) + step_[i + 1] * f;
    }
    v += (k % 2 == 0 ? 2.0 : -2.0) * step;
  }
  return e * v;
}

void SpeakerSynth::render(int16_t* out, size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  const double scale = amplitude_ * 32767.0;
  for (size_t i = 0; i < n; ++i) {
    const double at = static_cast<double>(position_ + i);
    // Tones that have faded out by now are done.
    while (!tones_.empty() && tones_.front().stop >= 0 && tones_.front().stop + fade_samples_ < at)
      tones_.pop_front();
    double v = 0;
    for (const Tone& tone : tones_) {
      if (tone.start > at) break;
      v += value_at(tone, at);
    }
    const double s = std::clamp(std::round(v * scale), -32768.0, 32767.0);
    out[i] = static_cast<int16_t>(s);
  }
  position_ += n;
}

std::vector<int16_t> SpeakerSynth::render(size_t n) {
  std::vector<int16_t> out(n);
  render(out.data(), n);
  return out;
}

uint64_t SpeakerSynth::position() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return position_;
}

uint64_t SpeakerSynth::position_us() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return position_ * 1000000ull / static_cast<uint64_t>(sample_rate_);
}

void SpeakerSynth::skip_to(uint64_t sample) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sample <= position_) return;
  position_ = sample;
  while (!tones_.empty() && tones_.front().stop >= 0 &&
         tones_.front().stop + fade_samples_ < static_cast<double>(position_))
    tones_.pop_front();
}

uint64_t SpeakerSynth::samples_until(uint64_t time_us) const {
  return static_cast<uint64_t>(std::ceil(sample_of(time_us) + fade_samples_)) + 1;
}

}  // namespace host
