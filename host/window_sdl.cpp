// The SDL2 window host: shows the display (the graphics modes' pictures
// and the text screen with its blinking cursor), turns the window's keys
// into PC keys, plays the speaker live, names the colour under the mouse
// pointer in its title, takes captures on Ctrl+F5 and Ctrl+F6 and says in
// its title where they went, and ends the program when the window is
// closed.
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
#include <set>
#include <string>

#include "host/alsa_quiet.h"
#include "host/disk_key.h"
#include "host/front_end_title.h"
#include "host/pc_time.h"
#include "host/sdl_audio.h"
#include "host/sdl_support.h"
#include "host/text_cursor.h"
#include "host/text_terminal.h"
#include "host/video_mode.h"
#include "host/window.h"
#include "host/window_keys.h"
#include "host/window_layout.h"
#include "host/window_title.h"
#include "pc/dos_process.h"
#include "pc/machine.h"
#include "pc/screen_render.h"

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

// After Alt+Enter the window's size may settle only after a few events:
// the picture is drawn again for this long, and then the size SDL knows is
// checked against the window's real one.
constexpr auto settle_time = std::chrono::milliseconds(400);

// The time between two frames where the display does not say its refresh
// rate: a 60 Hz display's.
constexpr auto default_frame_interval = std::chrono::microseconds(1000000 / 60);

// How long the title says where a capture went.
constexpr auto capture_notice_time = std::chrono::seconds(6);

#if defined(SDL_VIDEO_DRIVER_X11)
// The window's X connection, watched. Another client may destroy the window
// (xdotool windowclose) or cut the connection (windowkill), and the display
// itself may go away; Xlib would then end the process at once, with a raw
// message and status 1, before any recording is written. Errors about the
// window and the loss of the connection are noted here instead, and the
// window then ends the program as when the user closes it.
struct XWatch {
  unsigned long window = 0;
  bool window_gone = false;
  bool connection_lost = false;
  XErrorHandler earlier = nullptr;  // SDL's, which passes errors on to Xlib's
};
XWatch x_watch;

int on_x_error(Display* display, XErrorEvent* error) {
  // Once the window is gone, every request that names it fails.
  if (x_watch.window_gone) return 0;
  // A request on the window (or on what draws into it, which names it too)
  // that fails: the window is gone.
  if (error->resourceid == x_watch.window) {
    x_watch.window_gone = true;
    return 0;
  }
  return x_watch.earlier ? x_watch.earlier(display, error) : 0;
}

// Returning instead of exiting leaves the process to end as it should;
// Xlib does nothing more on the connection.
void on_x_io_exit(Display*, void*) { x_watch.connection_lost = true; }

int on_x_io_error(Display* display) {
  x_watch.connection_lost = true;
  // SDL has connections of its own besides the window's: none of them ends
  // the process either.
  XSetIOErrorExitHandler(display, on_x_io_exit, nullptr);
  return 0;
}

// Before SDL opens the display: SDL keeps the handler it finds and puts it
// back before it closes its connections, so errors about a window another
// client destroyed are still taken as expected then.
void watch_x_errors() {
  if (x_watch.earlier) return;
  x_watch.earlier = XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_x_io_error);
}

void watch_x_window(Display* display, unsigned long window) {
  x_watch.window = window;
  x_watch.window_gone = x_watch.connection_lost = false;
  XSetIOErrorExitHandler(display, on_x_io_exit, nullptr);
}

bool x_window_lost() { return x_watch.window_gone || x_watch.connection_lost; }
bool x_connection_lost() { return x_watch.connection_lost; }
#else
void watch_x_errors() {}
bool x_window_lost() { return false; }
bool x_connection_lost() { return false; }
#endif

class SdlWindowHost final : public WindowHost {
 public:
  SdlWindowHost(const HostOptions& options, ScriptPlayer& script)
      : script_(script), terminal_(options), mute_(options.mute) {
    pc::machine().observers.attach(&disk_title_);
  }
  ~SdlWindowHost() override {
    close_sound();
    take_window_down();
    pc::machine().observers.detach(&disk_title_);
  }

  bool open(std::string& error);

  void wait_for_input(int timeout_ms) override {
    if (script_.play(timeout_ms, time_, [this](int ms) { pass_time(ms); })) return;
    read_keys(timeout_ms);
    time_.catch_up();
  }
  void idle() override;
  void video_mode_set(int mode) override;
  void cursor_set(int row, int col) override { terminal_.cursor_set(row, col); }
  bool console_output(const char* data, size_t size) override { return terminal_.console_output(data, size); }
  void shutdown() override;
  void hold_last_screen(int status) override;

  bool present_now() override {
    present_if_due();  // shows a window that is waiting to be shown
    if (!visible_) return false;
    present();
    return true;
  }

 private:
  // Delivers the window's keys into the keyboard, waiting at most
  // `timeout_ms` for them (0: just look).
  void read_keys(int timeout_ms);
  // Passes `ms` of the host's time keeping the events and the picture
  // going, delivering no keys.
  void pass_time(int ms);
  void open_sound();
  void close_sound();
  void attach_sound();
  void publish_clock();
  // Handles what is queued, after asking the display for news when `look`;
  // keys only when `deliver_keys` (they stay queued otherwise).
  void handle_events(bool deliver_keys, bool look = true);
  // Ends the program, as closing the window does, once the window or its
  // display connection is gone.
  void end_if_window_lost();
  // Destroys the window and what draws into it while the errors about a
  // window another client destroyed are still taken as expected: SDL puts
  // Xlib's own handler back before it closes the connection, and that one
  // would end the process on them.
  void take_window_down();
  void handle_event(const SDL_Event& event);
  void deliver_key(const SDL_KeyboardEvent& key);
  // Presents when something changed and a frame is due; returns how many
  // ms until one would be due (0 when nothing is waiting to be shown).
  int present_if_due();
  void present();
  // Draws the picture (in texture_) into the view of `plan`.
  bool draw_scaled(const ScalePlan& plan, int width, int height, std::string& error);
  // Whether the text cursor shows at `now` (false outside the text modes).
  bool cursor_showing(Clock::time_point now) const;
  // The title: the program's name, what is to be said of its end or of
  // the floppy drives, and the colour under the mouse pointer when it is
  // over the picture.
  void update_title();
  // The title's words after the name: the program's end while the window
  // holds its last screen, else the floppy drives'.
  std::string title_words(Clock::time_point now) const;
  // Where SDL's idea of the window's size is not the real one (a change to
  // or from full screen that the window manager did not make, or made
  // without SDL noticing), puts it right, so the picture is drawn where the
  // window is.
  void check_window_size();
  // Writes `message` to stderr unless it was written before: a failure
  // that repeats with every frame is told once, every other one as well.
  void report_once(const std::string& message);
  // Ctrl+F5 (a picture) or Ctrl+F6 (a recording started or stopped).
  void capture_key(bool recording);
  // What the title says of the captures now ("" when nothing).
  std::string capture_notice(Clock::time_point now) const;

  ScriptPlayer& script_;
  PcTime time_{true};
  TextTerminal terminal_;
  bool mute_ = false;
  SdlSubsystem video_;
  SdlWindow window_;
  SdlRenderer renderer_;
  SdlTexture texture_;
  int texture_width_ = 0, texture_height_ = 0;
  // The picture at a whole factor, for the smooth step to the view's size.
  SdlTexture upscaled_;
  int upscaled_width_ = 0, upscaled_height_ = 0;
  pc::Picture picture_;
  bool visible_ = false;
  // The PC starts in text mode 3: the window appears at the program's
  // first wait or busy moment, whether or not it sets a mode.
  bool show_pending_ = true;
  bool redraw_ = false;
  uint64_t presented_changes_ = 0;
  uint64_t presented_text_changes_ = 0;
  bool presented_cursor_ = false;
  Clock::time_point started_ = Clock::now();
  Clock::time_point settle_until_{};
  bool size_check_pending_ = false;
  void* x_display_ = nullptr;  // the X connection and window, where there are
  unsigned long x_window_ = 0;
  const std::string title_ = program_title();
  std::string shown_title_ = title_;
  DiskTitle disk_title_;
  // Set while the window holds the last screen of a program that ended.
  std::string ended_words_;
  std::string shown_words_;  // the words in the title now
  bool mouse_inside_ = false;
  int mouse_x_ = 0, mouse_y_ = 0;  // window coordinates
  Clock::time_point last_present_{};
  Clock::time_point last_pump_{};
  int display_fd_ = -1;  // the X connection, where there is one
  bool display_ready_ = false;
  Clock::duration frame_interval_ = default_frame_interval;
  std::set<std::string> reported_;
  std::string capture_said_;
  Clock::time_point capture_said_until_{};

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

bool SdlWindowHost::open(std::string& error) {
  if (!display_available(error)) return false;
  // With only an X display named, only X is tried: the other drivers would
  // each put their own complaint on stderr before the one line that says
  // the program runs in the terminal.
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(requested && *requested) && !(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  watch_x_errors();
  if (!video_.init(SDL_INIT_VIDEO, "no window", error)) return false;
  if (drawing_into_memory(SDL_GetCurrentVideoDriver())) {
    error = "no display can be opened";
    return false;
  }
  int factor = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    factor = whole_scale(default_width, default_height, usable.w, usable.h);
  window_.reset(SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 default_width * factor, default_height * factor,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    error = sdl_error("no window");
    return false;
  }
  // The picture is small and changes only when the program draws: SDL
  // draws it in memory and shows it through the display's shared memory,
  // which spares the process a GL driver's tens of MiB (a software GL's
  // compiler among them) for nothing. The environment may still ask for
  // another renderer.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) {
    error = sdl_error("no window renderer");
    return false;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_.get(), &info) && info.subsystem == SDL_SYSWM_X11) {
    display_fd_ = ConnectionNumber(info.info.x11.display);
    x_display_ = info.info.x11.display;
    x_window_ = info.info.x11.window;
    watch_x_window(info.info.x11.display, x_window_);
    // The window's destruction by another client comes as an X event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#endif
  SDL_DisplayMode display;
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  if (SDL_GetCurrentDisplayMode(index >= 0 ? index : 0, &display) == 0 && display.refresh_rate > 0)
    frame_interval_ = std::chrono::microseconds(1000000 / display.refresh_rate);
  SDL_StartTextInput();
  if (!mute_) open_sound();
  return true;
}

void SdlWindowHost::open_sound() {
  sound_ = std::make_unique<LiveSound>();
  sound_output_ = std::make_unique<SdlSpeakerOutput>(*sound_);
  std::string error;
  // Without a sound device the sound library would write its own lines of
  // errors before SDL's one useful line.
  quiet_alsa();
  if (!sound_output_->open(error)) {
    std::fprintf(stderr, "%s; running without sound (--mute starts without it)\n", error.c_str());
    sound_output_.reset();
    sound_.reset();
  }
}

void SdlWindowHost::attach_sound() {
  // Attached from the program's first call, after the runner has reset the
  // machine (a reset detaches every observer).
  if (!sound_ || sound_attached_) return;
  sound_attached_ = true;
  pc::machine().observers.attach(sound_.get());
}

void SdlWindowHost::close_sound() {
  // The device stops calling back before the sound it plays goes away.
  sound_output_.reset();
  if (sound_ && sound_attached_) pc::machine().observers.detach(sound_.get());
  sound_attached_ = false;
  sound_.reset();
}

void SdlWindowHost::publish_clock() {
  attach_sound();
  if (sound_) sound_->publish_clock(time_.host_pc_us());
}

void SdlWindowHost::video_mode_set(int mode) {
  terminal_.video_mode_set(mode);
  publish_clock();
  if (!window_) return;
  // Every mode is shown, the text modes too. A window not shown yet appears
  // at the program's next wait or busy moment, so that a mode set only to
  // test for the adapter does not flash a window.
  show_pending_ = !visible_;
  redraw_ = true;
}

void SdlWindowHost::read_keys(int timeout_ms) {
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
    if (!capture_said_.empty() && look) update_title();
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

void SdlWindowHost::pass_time(int ms) {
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

void SdlWindowHost::idle() {
  time_.pace();
  if (CaptureControl* capture = script_.capture()) capture->look(false);
  const auto now = Clock::now();
  if (now - last_pump_ >= pump_interval) {
    last_pump_ = now;
    publish_clock();
    handle_events(false);
    if (!capture_said_.empty()) update_title();
  }
  present_if_due();
}

void SdlWindowHost::shutdown() {
  if (window_ && visible_ && !x_window_lost()) SDL_HideWindow(window_.get());
  visible_ = show_pending_ = false;
  close_sound();
}

void SdlWindowHost::take_window_down() {
  if (x_connection_lost()) {
    // Over a lost connection SDL would wait for ever for the window's last
    // events, and closing its connections would end the process inside
    // Xlib: all of it is left to the process's end.
    static_cast<void>(upscaled_.release());
    static_cast<void>(texture_.release());
    static_cast<void>(renderer_.release());
    static_cast<void>(window_.release());
    video_.abandon();
    return;
  }
  upscaled_.reset();
  texture_.reset();
  renderer_.reset();
  window_.reset();
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x_display_) XSync(static_cast<Display*>(x_display_), False);
#endif
}

void SdlWindowHost::end_if_window_lost() {
  // As when the window is closed: the program ends with status 0 and its
  // recordings are written.
  if (x_window_lost()) throw pc::ProgramExit{0};
}

void SdlWindowHost::hold_last_screen(int status) {
  if (!window_) return;
  ended_words_ = "ended with status " + std::to_string(status) + "; any key closes the window";
  if (!visible_) show_pending_ = true;
  redraw_ = true;
  update_title();
  for (;;) {
    // A window another client destroyed, or a display gone, has no user
    // left to read it.
    if (x_window_lost()) return;
    const int due_ms = present_if_due();
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, due_ms > 0 ? std::min(due_ms, 100) : 100)) continue;
    switch (event.type) {
      case SDL_QUIT:
        return;
      case SDL_KEYDOWN: {
        // Any key but a modifier alone (which starts a key with it).
        const SDL_Keycode key = event.key.keysym.sym;
        const bool modifier = key == SDLK_LSHIFT || key == SDLK_RSHIFT || key == SDLK_LCTRL ||
                              key == SDLK_RCTRL || key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LGUI ||
                              key == SDLK_RGUI || key == SDLK_CAPSLOCK || key == SDLK_NUMLOCKCLEAR ||
                              key == SDLK_MODE;
        if (!modifier) return;
        break;
      }
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        [[fallthrough]];
      default:
        // Everything else as while the program ran: the picture, the
        // pointer's colour; the window's keys go nowhere now.
        if (event.type != SDL_TEXTINPUT) handle_event(event);
        break;
    }
  }
}

void SdlWindowHost::handle_events(bool deliver_keys, bool look) {
  if (!window_) return;
  end_if_window_lost();
  if (look) SDL_PumpEvents();
  end_if_window_lost();
  // Without keys: everything below the keyboard's events (quitting, the
  // window's own); the keys stay queued for the next wait for input.
  const Uint32 last = deliver_keys ? SDL_LASTEVENT : SDL_SYSWMEVENT;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, last) > 0) handle_event(event);
}

void SdlWindowHost::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window ends the program as Q does.
      throw pc::ProgramExit{0};
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWMEVENT: {
      const SDL_SysWMmsg* message = event.syswm.msg;
      if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify &&
          message->msg.x11.event.xdestroywindow.window == x_window_) {
        x_watch.window_gone = true;  // destroyed by another client
        end_if_window_lost();
      }
      break;
    }
#endif
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw pc::ProgramExit{0};
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          mouse_inside_ = false;
          update_title();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      mouse_inside_ = true;
      mouse_x_ = event.motion.x;
      mouse_y_ = event.motion.y;
      update_title();
      break;
    case SDL_KEYDOWN:
      deliver_key(event.key);
      break;
    case SDL_TEXTINPUT:
      if (!text_blocked_by(static_cast<Uint16>(SDL_GetModState()))) {
        for (uint8_t code : text_input_codes(event.text.text)) pc::machine().keyboard.push_char(code);
      }
      break;
    default:
      break;
  }
}

void SdlWindowHost::deliver_key(const SDL_KeyboardEvent& key) {
  const WindowKey k = translate_key_down(key.keysym.scancode, key.keysym.sym, key.keysym.mod);
  pc::Keyboard& keyboard = pc::machine().keyboard;
  switch (k.kind) {
    case WindowKey::Kind::none:
      break;
    case WindowKey::Kind::character:
      keyboard.push_char(k.code);
      break;
    case WindowKey::Kind::extended:
      keyboard.push_extended(k.code);
      break;
    case WindowKey::Kind::next_disk:
      if (!key.repeat) next_disk_key(k.code != 0);
      break;
    case WindowKey::Kind::capture_picture:
    case WindowKey::Kind::capture_recording:
      if (!key.repeat) capture_key(k.kind == WindowKey::Kind::capture_recording);
      break;
    case WindowKey::Kind::toggle_full_screen: {
      if (key.repeat) break;
      const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      redraw_ = true;
      settle_until_ = Clock::now() + settle_time;
      size_check_pending_ = true;
      break;
    }
  }
}

bool SdlWindowHost::cursor_showing(Clock::time_point now) const {
  if (!is_text_mode(pc::machine().video_bios.mode)) return false;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count();
  return cursor_blink_on(static_cast<uint64_t>(ms));
}

int SdlWindowHost::present_if_due() {
  if (x_window_lost()) return 0;  // nothing to show it in any more
  if (show_pending_) {
    show_pending_ = false;
    visible_ = true;
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    present();
    return 0;
  }
  if (!visible_) return 0;
  const pc::Machine& machine = pc::machine();
  const auto now = Clock::now();
  if (title_words(now) != shown_words_) update_title();
  // A changed disk is named for a while: the title changes when that ends.
  const auto note_ms = std::chrono::ceil<std::chrono::milliseconds>(disk_title_.note_until() - now).count();
  const int title_due_ms = note_ms > 0 ? static_cast<int>(note_ms) : 0;
  if (now < settle_until_) redraw_ = true;
  if (size_check_pending_ && now >= settle_until_) {
    size_check_pending_ = false;
    check_window_size();
    redraw_ = true;
  }
  const bool changed = machine.vga.change_count() != presented_changes_ ||
                       machine.text.change_count() != presented_text_changes_ ||
                       cursor_showing(now) != presented_cursor_;
  if (!changed && !redraw_) {
    if (size_check_pending_)
      return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(settle_until_ - now).count());
    // A text mode's cursor blinks: the next change of its phase is due.
    if (!is_text_mode(machine.video_bios.mode)) return title_due_ms;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count();
    const int half = cursor_blink_period_ms / 2;
    const int blink_ms = static_cast<int>(half - ms % half);
    return title_due_ms > 0 ? std::min(blink_ms, title_due_ms) : blink_ms;
  }
  const auto due = last_present_ + frame_interval_;
  if (now < due) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
    return static_cast<int>(std::max<long long>(ms, 1));
  }
  present();
  return 0;
}

void SdlWindowHost::present() {
  if (!visible_) return;
  const pc::Machine& machine = pc::machine();
  last_present_ = Clock::now();
  // What this frame shows counts as shown only once it is in the window: a
  // frame that fails is tried again when the next one is due.
  const uint64_t changes = machine.vga.change_count();
  const uint64_t text_changes = machine.text.change_count();
  const bool cursor = cursor_showing(last_present_);
  auto shown = [&] {
    redraw_ = false;
    presented_changes_ = changes;
    presented_text_changes_ = text_changes;
    presented_cursor_ = cursor;
  };
  pc::render_screen(machine, picture_);
  const int width = picture_.width, height = picture_.height;
  if (width <= 0 || height <= 0) {
    shown();  // a mode with no picture: nothing to show
    return;
  }
  if (cursor) draw_text_cursor(machine, picture_);
  std::string error;
  if (!texture_ || texture_width_ != width || texture_height_ != height) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height));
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
  // The viewport follows the window's size now: the renderer's own copy
  // of it may still be the size before a change to or from full screen.
  SDL_SetRenderTarget(renderer_.get(), nullptr);
  SDL_RenderSetViewport(renderer_.get(), nullptr);
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
  const ScalePlan plan = scale_plan(width, height, out_w, out_h);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  if (!draw_scaled(plan, width, height, error)) {
    report_once(error);
    return;
  }
  SDL_RenderPresent(renderer_.get());
  shown();
  // The colour under a still pointer may have changed with the picture.
  if (mouse_inside_) update_title();
}

bool SdlWindowHost::draw_scaled(const ScalePlan& plan, int width, int height, std::string& error) {
  const SDL_Rect dest{plan.view.x, plan.view.y, plan.view.width, plan.view.height};
  SDL_Renderer* r = renderer_.get();
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  if (!plan.smooth) return sdl_ok(SDL_RenderCopy(r, texture_.get(), nullptr, &dest), "window picture", error);
  // Whole pixels up to the whole factor, then one smooth step to the view.
  const int up_w = width * plan.whole_factor, up_h = height * plan.whole_factor_down;
  SDL_RendererInfo info{};
  const bool fits = SDL_GetRendererInfo(r, &info) == 0 &&
                    (info.max_texture_width == 0 || up_w <= info.max_texture_width) &&
                    (info.max_texture_height == 0 || up_h <= info.max_texture_height);
  if (fits && SDL_RenderTargetSupported(r) &&
      (!upscaled_ || upscaled_width_ != up_w || upscaled_height_ != up_h)) {
    upscaled_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, up_w, up_h));
    upscaled_width_ = upscaled_ ? up_w : 0;
    upscaled_height_ = upscaled_ ? up_h : 0;
  }
  if (fits && upscaled_ && upscaled_width_ == up_w && upscaled_height_ == up_h &&
      SDL_SetRenderTarget(r, upscaled_.get()) == 0) {
    const bool drawn = SDL_RenderCopy(r, texture_.get(), nullptr, nullptr) == 0;
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
    if (drawn) {
      SDL_SetTextureScaleMode(upscaled_.get(), SDL_ScaleModeLinear);
      return sdl_ok(SDL_RenderCopy(r, upscaled_.get(), nullptr, &dest), "window picture", error);
    }
  }
  // No room or no render targets: one smooth step from the picture itself.
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeLinear);
  return sdl_ok(SDL_RenderCopy(r, texture_.get(), nullptr, &dest), "window picture", error);
}

void SdlWindowHost::check_window_size() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!x_display_ || !x_window_) return;
  auto* display = static_cast<Display*>(x_display_);
  XWindowAttributes real{};
  if (!XGetWindowAttributes(display, x_window_, &real)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w == real.width && h == real.height) return;
  SDL_Window* window = window_.get();
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
    // Full screen was not given (no window manager to make it): back to
    // the window as it is.
    SDL_SetWindowFullscreen(window, 0);
  }
  SDL_SetWindowSize(window, real.width, real.height);
#endif
}

std::string SdlWindowHost::title_words(Clock::time_point now) const {
  if (!ended_words_.empty()) return ended_words_;
  return disk_title_.words(now);
}

void SdlWindowHost::update_title() {
  if (!window_) return;
  const std::string words = title_words(Clock::now());
  shown_words_ = words;
  const std::string name = words.empty() ? title_ : title_ + "  " + words;
  std::string title = name;
  int width = 0, height = 0;
  pc::picture_size(pc::machine().video_bios.mode, width, height);
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(window_.get(), &win_w, &win_h);
  SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
  if (mouse_inside_ && visible_ && win_w > 0 && win_h > 0) {
    // Mouse positions are in the window's units, the view in pixels.
    const int ox = static_cast<int>(static_cast<long long>(mouse_x_) * out_w / win_w);
    const int oy = static_cast<int>(static_cast<long long>(mouse_y_) * out_h / win_h);
    const ViewRect view = letterbox(width, height, out_w, out_h);
    int px = 0, py = 0;
    ColourUnder colour;
    if (picture_point(view, width, height, ox, oy, px, py) &&
        colour_under(pc::machine(), width, height, px, py, colour))
      title = colour_title(name, colour);
  }
  const auto now = Clock::now();
  const std::string notice = capture_notice(now);
  if (!notice.empty()) title += "  " + notice;
  // A notice that has had its time goes; a recording's stays while it lasts.
  if (now >= capture_said_until_) capture_said_.clear();
  if (title == shown_title_) return;
  shown_title_ = title;
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

void SdlWindowHost::capture_key(bool recording) {
  CaptureControl* capture = script_.capture();
  if (!capture) return;
  std::string said, error;
  bool ok = false;
  if (!recording)
    ok = capture->picture(said, error);
  else if (capture->recording())
    ok = capture->stop(said, error);
  else
    ok = capture->start(said, error);
  std::fprintf(stderr, "capture: %s\n", ok ? said.c_str() : error.c_str());
  capture_said_ = ok ? said : "capture failed: " + error;
  capture_said_until_ = Clock::now() + capture_notice_time;
  update_title();
}

std::string SdlWindowHost::capture_notice(Clock::time_point now) const {
  const CaptureControl* capture = script_.capture();
  if (now < capture_said_until_) return capture_said_;
  if (capture && capture->recording()) return "recording into " + capture->recording_path();
  return "";
}

void SdlWindowHost::report_once(const std::string& message) {
  if (reported_.insert(message).second) std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace

std::unique_ptr<WindowHost> create_window_host(const HostOptions& options, ScriptPlayer& script,
                                               std::string& error) {
  auto window = std::make_unique<SdlWindowHost>(options, script);
  if (!window->open(error)) return nullptr;
  return window;
}

}  // namespace host
