// The SDL2 window host: shows the VGA picture while the program is in a
// graphics mode, turns the window's keys into PC keys, plays the speaker
// live, and ends the program when the window is closed.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/sdl_audio.h"
#include "host/sdl_support.h"
#include "host/window.h"
#include "host/window_keys.h"
#include "host/window_layout.h"
#include "pc/dos_process.h"
#include "pc/machine.h"

#if __has_include("pc/screen_render.h")
#include "pc/screen_render.h"
#define WINDOW_HAVE_SCREEN_RENDER 1
#endif

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int default_width = 640;
constexpr int default_height = 480;
// How often the window's events are looked at while the program polls for
// keys or is busy (idle()). Where the display's connection can be watched,
// it is looked at as soon as something arrives, and otherwise only now and
// then for what SDL raises itself (a terminal's Ctrl-C, say).
constexpr int pump_interval_ms = 15;
constexpr auto pump_interval = std::chrono::milliseconds(pump_interval_ms);
constexpr auto watched_pump_interval = std::chrono::milliseconds(100);
// The longest sleep while time passes without keys, so closing the window
// and exposing it are answered quickly.
constexpr int pass_time_slice_ms = 10;

bool is_graphics_mode(int mode) { return (mode >= 4 && mode <= 6) || (mode >= 0x0D && mode <= 0x13); }

// The program's name as it was started, in capitals as DOS shows names.
std::string window_title() {
  std::string name = program_invocation_short_name ? program_invocation_short_name : "";
  if (name.empty()) return "Reelsmith";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

class WindowHost : public HostBase {
 public:
  explicit WindowHost(const HostOptions& options) : HostBase(options), mute_(options.mute) {
    set_real_keyboard(true);
  }
  ~WindowHost() override { close_sound(); }

  bool open(std::string& error);

  void video_mode_set(int mode) override;
  void idle() override;
  void shutdown() override;

  bool present_now() {
    present_if_due();  // shows a window that is waiting to be shown
    if (!visible_) return false;
    present();
    return true;
  }

 protected:
  void read_real_keys(int timeout_ms) override;
  void pass_time(int ms) override;

 private:
  void open_sound();
  void close_sound();
  void attach_sound();
  void publish_clock();
  // Handles what is queued, after asking the display for news when `look`;
  // keys only when `deliver_keys` (they stay queued otherwise).
  void handle_events(bool deliver_keys, bool look = true);
  void handle_event(const SDL_Event& event);
  void deliver_key(const SDL_KeyboardEvent& key);
  // Presents when something changed and a frame is due; returns how many
  // ms until one would be due (0 when nothing is waiting to be shown).
  int present_if_due();
  void present();
  void report_once(const std::string& message);

  bool mute_ = false;
  SdlSubsystem video_;
  SdlWindow window_;
  SdlRenderer renderer_;
  SdlTexture texture_;
  int texture_width_ = 0, texture_height_ = 0;
#ifdef WINDOW_HAVE_SCREEN_RENDER
  pc::Picture picture_;
#endif
  bool visible_ = false;
  bool show_pending_ = false;
  bool sized_ = false;
  bool redraw_ = false;
  uint64_t presented_changes_ = 0;
  Clock::time_point last_present_{};
  Clock::time_point last_pump_{};
  int display_fd_ = -1;  // the X connection, where there is one
  bool display_ready_ = false;
  Clock::duration frame_interval_ = std::chrono::microseconds(16667);
  bool reported_ = false;

  std::unique_ptr<LiveSound> sound_;
  std::unique_ptr<SdlSpeakerOutput> sound_output_;
  bool sound_attached_ = false;
};

// SDL falls back to drivers that draw into memory when no display works;
// those count as a display only when asked for by name (tests, benchmarks).
bool display_available(std::string& error) {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested && *requested) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 && *x11) || (wayland && *wayland)) return true;
  error = "DISPLAY is not set";
  return false;
}

bool drawing_into_memory(const char* driver) {
  if (!driver) return true;
  const std::string name = driver;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const bool asked = requested && name == requested;
  return !asked && (name == "offscreen" || name == "dummy");
}

bool WindowHost::open(std::string& error) {
  if (!display_available(error)) return false;
  if (!video_.init(SDL_INIT_VIDEO, "no window", error)) return false;
  if (drawing_into_memory(SDL_GetCurrentVideoDriver())) {
    error = "no display can be opened";
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // whole pixels, no smoothing
  int factor = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    factor = whole_scale(default_width, default_height, usable.w, usable.h);
  const std::string title = window_title();
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 default_width * factor, default_height * factor,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    error = sdl_error("no window");
    return false;
  }
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) {
    error = sdl_error("no window renderer");
    return false;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_.get(), &info) && info.subsystem == SDL_SYSWM_X11)
    display_fd_ = ConnectionNumber(info.info.x11.display);
#endif
  SDL_DisplayMode display;
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  if (SDL_GetCurrentDisplayMode(index >= 0 ? index : 0, &display) == 0 && display.refresh_rate > 0)
    frame_interval_ = std::chrono::microseconds(1000000 / display.refresh_rate);
  SDL_StartTextInput();
  if (!mute_) open_sound();
  return true;
}

void WindowHost::open_sound() {
  sound_ = std::make_unique<LiveSound>();
  sound_output_ = std::make_unique<SdlSpeakerOutput>(*sound_);
  std::string error;
  if (!sound_output_->open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    sound_output_.reset();
    sound_.reset();
  }
}

void WindowHost::attach_sound() {
  // Attached from the program's first call, after the runner has reset the
  // machine (a reset detaches every observer).
  if (!sound_ || sound_attached_) return;
  sound_attached_ = true;
  pc::machine().observers.attach(sound_.get());
}

void WindowHost::close_sound() {
  // The device stops calling back before the sound it plays goes away.
  sound_output_.reset();
  if (sound_ && sound_attached_) pc::machine().observers.detach(sound_.get());
  sound_attached_ = false;
  sound_.reset();
}

void WindowHost::publish_clock() {
  attach_sound();
  if (sound_) sound_->publish_clock(pc::machine().clock.now_us());
}

void WindowHost::video_mode_set(int mode) {
  HostBase::video_mode_set(mode);
  publish_clock();
  if (!window_) return;
  if (is_graphics_mode(mode)) {
    // Shown at the program's next wait, so that a mode set only to test
    // for the adapter does not flash a window.
    show_pending_ = !visible_;
    redraw_ = true;
  } else {
    show_pending_ = false;
    if (visible_) SDL_HideWindow(window_.get());
    visible_ = false;
  }
}

void WindowHost::read_real_keys(int timeout_ms) {
  publish_clock();
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  pc::Keyboard& keyboard = pc::machine().keyboard;
  for (;;) {
    // Each look at the display costs, and a program that polls for keys
    // asks every few ms: look when the display sent something, or after a
    // while.
    const auto interval = display_fd_ >= 0 ? watched_pump_interval : pump_interval;
    const bool look = timeout_ms == 0 || display_ready_ || Clock::now() - last_pump_ >= interval;
    handle_events(true, look);
    if (look) {
      last_pump_ = Clock::now();
      display_ready_ = false;
    }
    const int due_ms = present_if_due();
    if (keyboard.has_byte()) return;
    const auto now = Clock::now();
    if (now >= deadline) return;
    auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    if (due_ms > 0) wait_ms = std::min<long long>(wait_ms, due_ms);
    wait_ms = std::max<long long>(wait_ms, 1);
    if (wait_ms >= pump_interval_ms) {
      // Blocks until an event comes or the time is up: a program waiting
      // for a key leaves the processor idle.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(wait_ms))) {
        handle_event(event);
        handle_events(true, false);
      }
      last_pump_ = Clock::now();
    } else if (display_fd_ >= 0) {
      pollfd watch{display_fd_, POLLIN, 0};
      if (::poll(&watch, 1, static_cast<int>(wait_ms)) != 0) display_ready_ = true;
    } else {
      SDL_Delay(static_cast<Uint32>(wait_ms));
    }
  }
}

void WindowHost::pass_time(int ms) {
  publish_clock();
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  for (;;) {
    handle_events(false);
    const int due_ms = present_if_due();
    const auto now = Clock::now();
    if (now >= deadline) return;
    auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    wait_ms = std::min<long long>(wait_ms, due_ms > 0 ? due_ms : pass_time_slice_ms);
    SDL_Delay(static_cast<Uint32>(std::clamp<long long>(wait_ms, 1, pass_time_slice_ms)));
  }
}

void WindowHost::idle() {
  const auto now = Clock::now();
  if (now - last_pump_ >= pump_interval) {
    last_pump_ = now;
    publish_clock();
    handle_events(false);
  }
  present_if_due();
}

void WindowHost::shutdown() {
  if (window_ && visible_) SDL_HideWindow(window_.get());
  visible_ = show_pending_ = false;
  close_sound();
}

void WindowHost::handle_events(bool deliver_keys, bool look) {
  if (!window_) return;
  if (look) SDL_PumpEvents();
  // Without keys: everything below the keyboard's events (quitting, the
  // window's own); the keys stay queued for the next wait for input.
  const Uint32 last = deliver_keys ? SDL_LASTEVENT : SDL_SYSWMEVENT;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, last) > 0) handle_event(event);
}

void WindowHost::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window ends the program as Q does.
      throw pc::ProgramExit{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: throw pc::ProgramExit{0};
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: deliver_key(event.key); break;
    case SDL_TEXTINPUT:
      if (!text_blocked_by(static_cast<Uint16>(SDL_GetModState()))) {
        for (uint8_t code : text_input_codes(event.text.text)) pc::machine().keyboard.push_char(code);
      }
      break;
    default: break;
  }
}

void WindowHost::deliver_key(const SDL_KeyboardEvent& key) {
  const WindowKey k = translate_key_down(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
  pc::Keyboard& keyboard = pc::machine().keyboard;
  switch (k.kind) {
    case WindowKey::Kind::none: break;
    case WindowKey::Kind::character: keyboard.push_char(k.code); break;
    case WindowKey::Kind::extended: keyboard.push_extended(k.code); break;
    case WindowKey::Kind::next_disk:
      if (!key.repeat) next_disk_key(k.code != 0);
      break;
    case WindowKey::Kind::toggle_full_screen: {
      if (key.repeat) break;
      const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      redraw_ = true;
      break;
    }
  }
}

int WindowHost::present_if_due() {
  if (show_pending_) {
    show_pending_ = false;
    visible_ = true;
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    present();
    return 0;
  }
  if (!visible_) return 0;
  const bool changed = pc::machine().vga.change_count() != presented_changes_;
  if (!changed && !redraw_) return 0;
  const auto now = Clock::now();
  const auto due = last_present_ + frame_interval_;
  if (now < due) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
    return static_cast<int>(std::max<long long>(ms, 1));
  }
  present();
  return 0;
}

void WindowHost::present() {
  if (!visible_) return;
  last_present_ = Clock::now();
  redraw_ = false;
  presented_changes_ = pc::machine().vga.change_count();
#ifdef WINDOW_HAVE_SCREEN_RENDER
  pc::render_screen(pc::machine(), picture_);
  const int width = picture_.width, height = picture_.height;
  if (width <= 0 || height <= 0) return;
  if (!sized_) {
    // The first picture sets the window's size: the largest whole factor
    // that fits the screen.
    sized_ = true;
    SDL_Rect usable;
    const int index = SDL_GetWindowDisplayIndex(window_.get());
    if (SDL_GetDisplayUsableBounds(index >= 0 ? index : 0, &usable) == 0) {
      const int factor = whole_scale(width, height, usable.w, usable.h);
      SDL_SetWindowSize(window_.get(), width * factor, height * factor);
      SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  std::string error;
  if (!texture_ || texture_width_ != width || texture_height_ != height) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture_) {
      report_once(sdl_error("window picture"));
      return;
    }
    texture_width_ = width;
    texture_height_ = height;
  }
  if (!sdl_ok(SDL_UpdateTexture(texture_.get(), nullptr, picture_.rgb.data(),
                                width * static_cast<int>(sizeof(uint32_t))),
              "window picture", error)) {
    report_once(error);
    return;
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
  const ViewRect view = letterbox(width, height, out_w, out_h);
  const SDL_Rect dest{view.x, view.y, view.width, view.height};
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  if (!sdl_ok(SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dest), "window picture",
              error)) {
    report_once(error);
    return;
  }
  SDL_RenderPresent(renderer_.get());
#endif
}

void WindowHost::report_once(const std::string& message) {
  if (reported_) return;
  reported_ = true;
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

bool present_window_now(HostBase& host) {
  auto* window = dynamic_cast<WindowHost*>(&host);
  return window && window->present_now();
}

std::unique_ptr<HostBase> create_window_host(const HostOptions& options, std::string& error) {
  auto window = std::make_unique<WindowHost>(options);
  if (!window->open(error)) return nullptr;
  return window;
}

}  // namespace host
