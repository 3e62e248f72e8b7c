// Captures: the picture rendered as the monitor shows it, recordings fed
// with the picture whenever the PC's display has changed and the picture
// with it, and a WAV writer attached to the machine for the recording's
// time.
#include "host/capture.h"

#include <cstdio>

#include "host/capture_folder.h"
#include "host/monitor_aspect.h"
#include "host/png_writer.h"
#include "pc/machine.h"

namespace host {
namespace {

// The frame every picture of a recording is shown in: the window's first
// size.
constexpr int frame_width = 640, frame_height = 480;
// How often a running program's picture is looked at, in PC time.
constexpr uint64_t look_interval_us = 10000;

pc::Picture screen_now() {
  pc::Picture picture;
  pc::render_screen(pc::machine(), picture);
  return picture;
}

std::string seconds_text(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000);
  return text;
}

}  // namespace

Capture::Capture(CaptureSettings settings) : settings_(std::move(settings)) {}

Capture::~Capture() {
  // A recording never stopped is abandoned: its writers remove what they
  // began.
  if (wav_) pc::machine().observers.detach(wav_.get());
}

std::string Capture::folder() const {
  return settings_.folder.empty() ? default_capture_folder() : settings_.folder;
}

bool Capture::picture(std::string& said, std::string& error) {
  const std::string dir = folder();
  // The second argument says whether the folder was named in the settings; the default one may
  // have its parent directories made as well.
  if (!ready_capture_folder(dir, !settings_.folder.empty(), error)) return false;
  const std::string path = capture_stem(dir, settings_.program, {".png"}) + ".png";
  const pc::Picture shown = monitor_picture(screen_now());
  if (!write_png(path, shown.width, shown.height, shown.rgb, error)) return false;
  said = "picture written to " + path;
  return true;
}

bool Capture::start(std::string& said, std::string& error) {
  if (recording()) {
    error = "a recording into " + animation_path_ + " is under way already";
    return false;
  }
  const std::string dir = folder();
  if (!ready_capture_folder(dir, !settings_.folder.empty(), error)) return false;
  const std::string ending = settings_.gif ? ".gif" : ".webp";
  // Both endings are tried together so that the animation and its sound share one stem, even when
  // only one of the two names is taken.
  const std::string stem = capture_stem(dir, settings_.program, {ending, ".wav"});
  animation_path_ = stem + ending;
  wav_path_ = stem + ".wav";
  animation_ = open_animation(animation_path_, settings_.gif ? AnimationFormat::gif : AnimationFormat::webp,
                              frame_width, frame_height, 0, error);
  pc::Machine& machine = pc::machine();
  // One clock reading is the zero of both files: picture times are counted from it, and the WAV
  // writer is opened with it and with the speaker's state at that moment.
  start_us_ = machine.clock.now_us();
  wav_ = std::make_unique<WavWriter>();
  // If the animation could not be opened, the WAV file is not tried. The empty text given to
  // failed() keeps the message already in `error`.
  if (!animation_ ||
      !wav_->open(wav_path_, error, start_us_, machine.pit_speaker.divisor(), machine.pit_speaker.sounding()))
    return failed("", error);
  machine.observers.attach(wav_.get());
  last_ = framed_picture(screen_now(), frame_width, frame_height);
  // The counts and the mode are the baseline that look() compares with, so the first picture is
  // not rendered again until something changes.
  seen_vga_changes_ = machine.vga.change_count();
  seen_text_changes_ = machine.text.change_count();
  seen_mode_ = machine.video_bios.mode;
  last_look_us_ = start_us_;
  if (!animation_->add(last_, 0, error)) return failed("", error);
  said = "recording into " + animation_path_ + " and " + wav_path_;
  return true;
}

void Capture::look(bool waiting) {
  if (!recording()) return;
  pc::Machine& machine = pc::machine();
  const uint64_t now = machine.clock.now_us();
  // Only a waiting program is looked at regardless of the interval. While it runs, after a look at
  // 0 us a call at 4000 returns here and one at 12000 goes on.
  if (!waiting && now - last_look_us_ < look_interval_us) return;
  last_look_us_ = now;
  if (machine.vga.change_count() == seen_vga_changes_ && machine.text.change_count() == seen_text_changes_ &&
      machine.video_bios.mode == seen_mode_)
    return;
  // Noted even if the picture turns out the same below, otherwise each later look would render the
  // screen again for a change already examined.
  seen_vga_changes_ = machine.vga.change_count();
  seen_text_changes_ = machine.text.change_count();
  seen_mode_ = machine.video_bios.mode;
  pc::Picture picture = framed_picture(screen_now(), frame_width, frame_height);
  // Display state can change without altering a pixel. Nothing is added then, and the picture
  // pending in the animation simply shows for longer.
  if (picture.rgb == last_.rgb) return;
  last_ = std::move(picture);
  std::string error;
  // Microseconds since the start, cut to whole milliseconds: 1234567 becomes 1234. The cut keeps
  // the order of times, which add() insists on.
  if (!animation_->add(last_, (now - start_us_) / 1000, error)) {
    // This drops both writers, so recording() turns false and later looks return at once while the
    // program runs on.
    failed("", error);
    std::fprintf(stderr, "capture: %s; the recording is given up\n", error.c_str());
  }
}

bool Capture::stop(std::string& said, std::string& error) {
  if (!recording()) {
    error = "no recording is under way";
    return false;
  }
  look(true);
  pc::Machine& machine = pc::machine();
  const uint64_t now = machine.clock.now_us();
  const uint64_t length_ms = (now - start_us_) / 1000;
  // The machine holds a plain pointer to the writer, so it must be detached before wav_ is reset
  // below.
  machine.observers.detach(wav_.get());
  std::string animation_error, wav_error;
  // Both writers are finished, whatever the other returns, and from the same clock reading, so
  // that picture and sound end together.
  const bool animation_done = animation_->finish(length_ms, animation_error);
  const uint64_t pictures = animation_->pictures();
  const bool wav_done = wav_->finish(now, wav_error);
  // Copied because the members are cleared before the closing message is put together.
  const std::string animation_path = animation_path_, wav_path = wav_path_;
  animation_.reset();
  wav_.reset();
  animation_path_.clear();
  wav_path_.clear();
  if (!animation_done || !wav_done) {
    // When both fail, the animation's message is the one reported.
    error = animation_done ? wav_error : animation_error;
    return false;
  }
  said = "recorded " + animation_path + " (" + std::to_string(pictures) + " picture" +
         (pictures == 1 ? "" : "s") + ", " + seconds_text(length_ms) + ") and " + wav_path;
  return true;
}

bool Capture::failed(const std::string& what, std::string& error) {
  if (!what.empty()) error = what;
  // Detached first, for the reset two lines on destroys the writer the machine would still point
  // to.
  if (wav_) pc::machine().observers.detach(wav_.get());
  animation_.reset();
  wav_.reset();
  animation_path_.clear();
  wav_path_.clear();
  return false;
}

}  // namespace host
