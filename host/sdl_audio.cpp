// Live speaker sound through an SDL audio callback.
#include "host/sdl_audio.h"

#include <SDL.h>

#include "host/sdl_support.h"

namespace host {

SdlSpeakerOutput::~SdlSpeakerOutput() {
  // Closing the device first ends the callbacks, which use this object, before the subsystem goes.
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSpeakerOutput::open(std::string& error) {
  if (device_) return true;
  // The subsystem stays held when opening the device fails, so another call retries only the
  // device.
  if (!subsystem_) {
    if (!sdl_ok(SDL_InitSubSystem(SDL_INIT_AUDIO), "no sound", error)) return false;
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = LiveSound::sample_rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = LiveSound::chunk_samples;
  want.callback = &SdlSpeakerOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = sdl_error("no sound");
    return false;
  }
  // SDL opens a device paused; the callbacks begin with this call.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

// SDL calls this on its audio thread, hence the atomic counter.
void SdlSpeakerOutput::callback(void* self, uint8_t* stream, int length) {
  auto* output = static_cast<SdlSpeakerOutput*>(self);
  output->callbacks_.fetch_add(1);
  // `length` is in bytes: 2048 of them are 1024 mono samples.
  output->sound_.fill_now(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t));
}

}  // namespace host
