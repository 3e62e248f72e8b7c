// Recording the speaker as a mono 16-bit PCM WAV file at 44,100 Hz, from
// the machine's start to the end of the program, rendered as it goes so a
// long run needs little memory. From the first samples on, the file is in
// its place with a header that tells what has been written, so however the
// run ends (a display that goes away, a kill) the WAV is whole up to there.
#pragma once
#include <cstdint>
#include <string>

#include "host/output_file.h"
#include "host/speaker_synth.h"
#include "pc/observer.h"

namespace host {

class WavWriter : public pc::MachineObserver {
 public:
  WavWriter() = default;

  // Creates the file beside `path`; it takes the place of what is there
  // once samples are written (an unusable other output leaves it as it was).
  // The recording begins at `start_us` of PC time (the machine's start, or
  // a capture's); a tone sounding then (`sounding`) is begun at once with
  // `sounding_divisor`.
  bool open(const std::string& path, std::string& error, uint64_t start_us = 0, uint16_t sounding_divisor = 0,
            bool sounding = false);
  // Renders up to `end_us` (and the fade after the last tone), writes the
  // header and completes the file.
  bool finish(uint64_t end_us, std::string& error);

  void speaker_opened(uint16_t divisor, uint64_t open_us) override;
  void speaker_closed(uint16_t divisor, uint64_t open_us, uint64_t close_us) override;
  // A key: the silence up to it is written, so the file keeps up with a run
  // that makes no sound.
  void key_taken(int code, bool extended) override;

  // The size of the sample data written so far, in bytes.
  uint64_t data_bytes() const { return data_bytes_; }

 private:
  // Renders and writes every sample before `sample`, then puts the file in
  // its place (the first time) and its header up to date.
  void render_until(uint64_t sample);
  void write_header();

  // PC time as the recording's own, from its start.
  uint64_t since_start(uint64_t us) const { return us > start_us_ ? us - start_us_ : 0; }

  SpeakerSynth synth_;
  OutputFile out_;
  uint64_t start_us_ = 0;
  uint64_t data_bytes_ = 0;
  uint64_t counted_bytes_ = 0;  // what the header in the file counts
  bool truncated_ = false;
};

// The 44-byte header of a mono 16-bit PCM WAV file with `data_bytes` of
// samples.
std::string wav_header(uint32_t data_bytes, int sample_rate);

}  // namespace host
