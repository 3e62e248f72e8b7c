// Captures of what the PC shows while it runs, into the capture folder: a
// PNG of the picture now, and recordings between a start and a stop, each
// an animation of the picture at the rate it changes (lossless WebP, or
// GIF) and a WAV of the speaker over the same time. The pictures are as the
// window shows them: 350 lines at the monitor's height of 480, and every
// picture of a recording in a 640x480 frame, whatever the modes it passes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/animation_writer.h"
#include "host/capture_control.h"
#include "host/wav_writer.h"
#include "pc/screen_render.h"

namespace host {

struct CaptureSettings {
  std::string folder;   // "" for the default (capture_folder.h)
  bool gif = false;     // recordings as GIF instead of WebP
  std::string program;  // names the files
};

class Capture : public CaptureControl {
 public:
  explicit Capture(CaptureSettings settings = {});
  ~Capture() override;
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Nothing is left half-written when one fails.
  bool picture(std::string& said, std::string& error) override;
  bool start(std::string& said, std::string& error) override;
  bool stop(std::string& said, std::string& error) override;
  bool recording() const override { return animation_ != nullptr; }
  const std::string& recording_path() const override { return animation_path_; }
  // Called when the program waits for input (`waiting`) and as it runs,
  // where it looks at most every few ms of PC time.
  void look(bool waiting) override;

 private:
  bool failed(const std::string& what, std::string& error);
  std::string folder() const;

  CaptureSettings settings_;
  std::unique_ptr<AnimationWriter> animation_;
  std::unique_ptr<WavWriter> wav_;
  std::string animation_path_, wav_path_;
  uint64_t start_us_ = 0;
  uint64_t last_look_us_ = 0;
  uint64_t seen_vga_changes_ = 0, seen_text_changes_ = 0;
  int seen_mode_ = -1;
  pc::Picture last_;
};

}  // namespace host
