// The speaker heard live through an SDL audio callback, which plays the
// stream of a LiveSound.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/live_sound.h"

namespace host {

// The SDL audio device playing a LiveSound. Holds the audio subsystem.
class SdlSpeakerOutput {
 public:
  explicit SdlSpeakerOutput(LiveSound& sound) : sound_(sound) {}
  SdlSpeakerOutput(const SdlSpeakerOutput&) = delete;
  SdlSpeakerOutput& operator=(const SdlSpeakerOutput&) = delete;
  ~SdlSpeakerOutput();

  // Opens and starts the default output device; false with a message in
  // `error` when there is none.
  bool open(std::string& error);
  bool is_open() const { return device_ != 0; }
  // How many times the device asked for samples.
  uint64_t callbacks() const { return callbacks_.load(); }

 private:
  static void callback(void* self, uint8_t* stream, int length);

  LiveSound& sound_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
  std::atomic<uint64_t> callbacks_{0};
};

}  // namespace host
