// The live sound's timeline: gate events in, samples out a small latency
// behind the host's clock.
#include "host/live_sound.h"

#include <algorithm>
#include <chrono>

namespace host {

namespace {

int64_t steady_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LiveSound::LiveSound() : synth_(sample_rate) {}

void LiveSound::speaker_opened(uint16_t divisor, uint64_t open_us) {
  // The first sample not yet rendered (one more, for a render under way),
  // as a time rounded up.
  const uint64_t free_us = ((synth_.position() + 1) * 1000000 + sample_rate - 1) / sample_rate;
  shift_us_ = open_us < free_us ? free_us - open_us : 0;
  gate_open_.store(true);
  synth_.gate_open(divisor, open_us + shift_us_);
}

void LiveSound::speaker_closed(uint16_t, uint64_t, uint64_t close_us) {
  synth_.gate_close(close_us + shift_us_);
  last_close_us_.store(close_us + shift_us_);
  gate_open_.store(false);
}

void LiveSound::publish_clock(uint64_t fine_now_us) {
  clock_offset_us_.store(static_cast<int64_t>(fine_now_us) - steady_us());
  clock_known_.store(true);
}

void LiveSound::fill(int16_t* out, size_t n, uint64_t fine_now_us) {
  const uint64_t end_us = fine_now_us > margin_us ? fine_now_us - margin_us : 0;
  const uint64_t target_end = end_us * sample_rate / 1000000;
  const uint64_t position = synth_.position();
  const bool quiet = !gate_open_.load() && position >= synth_.samples_until(last_close_us_.load());
  if (quiet) {
    // Nothing is to be heard: the stream goes straight to where it should
    // end, so that the next stretch starts with the latency meant for it,
    // however fast or slow the device's clock is (SDL's disk driver, for
    // one, runs about 5 % fast).
    if (position + n <= target_end) {
      synth_.skip_to(target_end - n);
      synth_.render(out, n);
    } else {
      const size_t part = position < target_end ? static_cast<size_t>(target_end - position) : 0;
      synth_.render(out, part);
      std::fill(out + part, out + n, int16_t{0});
    }
    return;
  }
  // Sounding: a device that fell far behind (the start of a long tone on a
  // stalled device) catches up at once, though it cuts the tone.
  if (position + n + far_behind_samples < target_end) synth_.skip_to(target_end - n);
  synth_.render(out, n);
}

void LiveSound::fill_now(int16_t* out, size_t n) {
  if (!clock_known_.load()) {
    std::fill(out, out + n, int16_t{0});
    return;
  }
  const int64_t fine = steady_us() + clock_offset_us_.load();
  fill(out, n, fine > 0 ? static_cast<uint64_t>(fine) : 0);
}

}  // namespace host
