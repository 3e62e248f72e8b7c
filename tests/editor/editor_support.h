// Shared pieces of the editor tests: a host that feeds keys one at a time in
// PC time, recorders of what the PC reports, screen pixels and the
// text cells drawn with the machine's font.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/display_metrics.h"
#include "console/tones.h"
#include "editor/overlays.h"
#include "pc/dos_process.h"
#include "pc/graph.h"
#include "pc/host_link.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "tests/support/planar_screen.h"
#include "tests/support/stdout_capture.h"

namespace editor_test {

// One step of a scripted session.
struct Step {
  enum class Kind { key, extended, wait, call };
  Kind kind = Kind::key;
  int code = 0;
  int wait_ms = 0;
  std::function<void()> call;
};

inline Step key(int c) { return {Step::Kind::key, c, 0, {}}; }
inline Step ext(int scan) { return {Step::Kind::extended, scan, 0, {}}; }
inline Step wait(int ms) { return {Step::Kind::wait, 0, ms, {}}; }
inline Step call(std::function<void()> f) { return {Step::Kind::call, 0, 0, std::move(f)}; }
inline std::vector<Step> keys(const std::string& text) {
  std::vector<Step> v;
  for (unsigned char c : text) v.push_back(key(c));
  return v;
}

// Delivers the steps one at a time, only when the program waits with an
// empty keyboard, so that each key is handled before the next arrives. Its
// waits move PC time on. With no steps left the program ends
// with status 2, as when a key script is used up.
class ScriptedHost : public pc::HostLink {
 public:
  void add(Step s) { steps_.push_back(std::move(s)); }
  void add(const std::vector<Step>& v) {
    for (const Step& s : v) steps_.push_back(s);
  }
  void wait_for_input(int timeout_ms) override {
    pc::Machine& m = pc::machine();
    while (next_ < steps_.size()) {
      Step& s = steps_[next_];
      switch (s.kind) {
        case Step::Kind::key:
          ++next_;
          m.keyboard.push_char(static_cast<uint8_t>(s.code));
          return;
        case Step::Kind::extended:
          ++next_;
          m.keyboard.push_extended(static_cast<uint8_t>(s.code));
          return;
        case Step::Kind::call:
          ++next_;
          s.call();
          continue;
        case Step::Kind::wait: {
          const int slice = timeout_ms > 0 ? timeout_ms : 1;
          const int d = s.wait_ms < slice ? s.wait_ms : slice;
          m.clock.advance_us(static_cast<uint64_t>(d) * 1000);
          s.wait_ms -= d;
          if (s.wait_ms <= 0) ++next_;
          return;
        }
      }
    }
    throw pc::ProgramExit{2};
  }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
};

struct DacWrite {
  int reg, r, g, b;
  bool operator==(const DacWrite&) const = default;
};

struct Recorder : pc::MachineObserver {
  std::vector<int> modes;
  std::vector<DacWrite> dac;
  void mode_set(int mode) override { modes.push_back(mode); }
  void dac_written(int reg, int r, int g, int b) override { dac.push_back({reg, r, g, b}); }
};

// The sounds of play_tone, recorded instead of played so that no test
// waits for a tone.
struct ToneLog {
  std::vector<uint16_t> divisors;
};
inline ToneLog* tone_log = nullptr;
inline int16_t record_tone(uint16_t divisor, uint32_t) {
  if (tone_log) tone_log->divisors.push_back(divisor);
  return 1;
}
inline void skip_pause(uint32_t) {}

// Colour of pixel (x, y) in the 640x480 sixteen-colour mode.
using support::pixel;

// Every pixel of the rectangle has `colour`.
inline bool filled(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (pixel(x, y) != colour) return false;
  return true;
}

// Every pixel of the rectangle's outline has `colour`.
inline bool outline(int x1, int y1, int x2, int y2, int colour) {
  return filled(x1, y1, x2, y1, colour) && filled(x1, y2, x2, y2, colour) && filled(x1, y1, x1, y2, colour) &&
         filled(x2, y1, x2, y2, colour);
}

// The whole 640x480 picture, for before/after comparisons.
inline constexpr auto& picture = support::screen;

// Whether `text` is on the screen from text row `row`, column `col` (from
// 1), in whole 8x16 cells of colour `fg` on colour 0.
inline bool text_at(int row, int col, const std::string& text, int fg = 15) {
  const pc::Font& font = pc::machine().font;
  for (size_t i = 0; i < text.size(); ++i) {
    const int x0 = (col - 1 + static_cast<int>(i)) * 8;
    const int y0 = (row - 1) * 16;
    for (int y = 0; y < 16; ++y) {
      const uint8_t bits = font.row(static_cast<uint8_t>(text[i]), y);
      for (int x = 0; x < 8; ++x) {
        const int want = (bits >> (7 - x)) & 1 ? fg : 0;
        if (pixel(x0 + x, y0 + y) != want) return false;
      }
    }
  }
  return true;
}

using support::StdoutCapture;

// A clean PC with the host and the recorder attached,
// and tones recorded instead of played.
class Session {
 public:
  explicit Session(const pc::MachineOptions& options = {}) {
    pc::machine().reset(options);
    pc::machine().host = &host;
    pc::machine().observers.attach(&recorder);
    tone_log = &tones;
    tone_sound = record_tone;
    tone_pause = skip_pause;
  }
  ~Session() {
    // A run cut short by the end of its steps leaves its overlays up; take
    // them down so that the next test starts with none.
    command_panel(1);
    message_window(message::close, 0);
    pc::machine().host = nullptr;
    pc::machine().observers.clear();
    tone_log = nullptr;
    tone_sound = saved_sound_;
    tone_pause = saved_pause_;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs `body` until the program ends; returns its exit status.
  template <typename F>
  int run(F&& body) {
    try {
      body();
    } catch (const pc::ProgramExit& e) {
      return e.status;
    }
    return -1;
  }

  ScriptedHost host;
  Recorder recorder;
  ToneLog tones;

 private:
  int16_t (*saved_sound_)(uint16_t, uint32_t) = tone_sound;
  void (*saved_pause_)(uint32_t) = tone_pause;
};

// A fresh Session for each test, in the 640x480 sixteen-colour mode with
// the colour display.
class ColourScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_.reset();
    session_ = std::make_unique<Session>();
    gr_setvideomode(18);
    display_type = 1;
  }
  void TearDown() override {
    session_.reset();
    display_type = 0;
  }
  std::unique_ptr<Session> session_;
};

}  // namespace editor_test
