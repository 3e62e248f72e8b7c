// The PC speaker's sound as 16-bit samples: a band-limited square wave at
// the timer's pitch while the gate is open, silence otherwise. Fed with the
// gate's events in PC time, rendered as a stream that
// follows that timeline; used for the WAV file and the window's live sound.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace host {

class SpeakerSynth {
 public:
  static constexpr int default_sample_rate = 44100;

  // `amplitude`: the square wave's peak as a fraction of full scale.
  explicit SpeakerSynth(int sample_rate = default_sample_rate, double amplitude = 0.3);

  // The gate opened at `time_us` with the timer at `divisor` (pitch
  // 1,193,182 Hz / divisor; 0 stands for 65536), or closed at `time_us`.
  // Times are microseconds of PC time (sample 0 is time 0).
  // An event older than what has already been rendered takes effect at the
  // first sample not yet rendered. Safe to call from another thread than
  // render().
  void gate_open(uint16_t divisor, uint64_t time_us);
  void gate_close(uint64_t time_us);

  // Renders the next `n` samples of the timeline into `out`. A gate still
  // open goes on sounding until its close arrives.
  void render(int16_t* out, size_t n);
  std::vector<int16_t> render(size_t n);

  // The index of the next sample render() produces, and its time.
  uint64_t position() const;
  uint64_t position_us() const;
  // Moves the render position forward to `sample` without producing the
  // samples in between (a live output that fell behind catches up).
  void skip_to(uint64_t sample);

  // The number of samples that covers the timeline up to `time_us`,
  // including the short fade after a close at that time.
  uint64_t samples_until(uint64_t time_us) const;

  int sample_rate() const { return sample_rate_; }

 private:
  struct Tone {
    double start = 0;        // in samples
    double half_period = 0;  // in samples
    double stop = -1;        // in samples; < 0 while still open
  };
  double sample_of(uint64_t time_us) const;
  double value_at(const Tone& tone, double n) const;

  const int sample_rate_;
  const double amplitude_;
  const double fade_samples_;
  // The band-limited step from 0 to 1, sampled finely over the kernel's
  // width (see speaker_synth.cpp).
  std::vector<float> step_;
  mutable std::mutex mutex_;
  std::deque<Tone> tones_;
  uint64_t position_ = 0;
};

}  // namespace host
