// The speaker heard live: the gate's stretches in PC time go into the
// band-limited synthesiser, and an audio output (the window's SDL device,
// the page's Web Audio) plays its stream a fixed, small latency behind the
// PC time that the host's clock stands for (the host paces PC time to it).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/speaker_synth.h"
#include "pc/observer.h"

namespace host {

// The timeline keeper between the machine (which reports the gate) and the
// audio device (which asks for samples). Observer calls and publish_clock
// come from the program's thread, fill from the audio thread.
class LiveSound : public pc::MachineObserver {
 public:
  static constexpr int sample_rate = 44100;
  // Samples per audio callback: about 11.6 ms.
  static constexpr int chunk_samples = 512;
  // How far behind the host's clock the rendered stream ends, so that every
  // gate event for a rendered sample has normally been reported already,
  // even when a busy host held the program up for a while.
  static constexpr uint64_t margin_us = 20000;
  // While the speaker is quiet the stream is kept exactly margin_us behind,
  // whatever the device's clock does; while it sounds, the stream plays on
  // at the device's pace, unless it falls more than far_behind_samples
  // behind (then it skips ahead at once).
  static constexpr uint64_t far_behind_samples = sample_rate / 2;

  LiveSound();

  // A stretch reported after its start was already played starts late but
  // keeps its length: both its edges move by the same amount.
  void speaker_opened(uint16_t divisor, uint64_t open_us) override;
  void speaker_closed(uint16_t divisor, uint64_t open_us, uint64_t close_us) override;

  // Tells the audio side which PC time the host's clock stands for now (PC
  // time is paced to it, so one reading fixes the mapping; later ones follow
  // any move of the pacing).
  void publish_clock(uint64_t fine_now_us);

  // Fills `out` with the next `n` samples, given the fine clock's reading.
  void fill(int16_t* out, size_t n, uint64_t fine_now_us);
  // The same with the fine clock estimated from the last publish_clock;
  // silence until the first one.
  void fill_now(int16_t* out, size_t n);

  const SpeakerSynth& synth() const { return synth_; }

 private:
  SpeakerSynth synth_;
  std::atomic<bool> clock_known_{false};
  std::atomic<int64_t> clock_offset_us_{0};  // fine clock minus steady clock
  // The program's side: how far the open stretch's edges were moved.
  uint64_t shift_us_ = 0;
  // What the audio side needs to tell whether the speaker is quiet.
  std::atomic<bool> gate_open_{false};
  std::atomic<uint64_t> last_close_us_{0};
};

}  // namespace host
