// What every host shares: the key script fed to the keyboard on demand, the
// real keyboard after it (for hosts that have one), screen shots, the
// terminal that follows the text screen, and PC time: paced to the host's
// clock in the window and the terminal (and headless with --real-time),
// free-running headless, where a wait only moves PC time on. The window and
// the headless runner derive from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/key_script.h"
#include "host/options.h"
#include "host/pacing.h"
#include "pc/host_link.h"

namespace host {

// Whether BIOS video mode `mode` is a text mode (0 to 3, 7).
bool is_text_mode(int mode);

class HostBase : public pc::HostLink {
 public:
  // Takes the terminal when `options` is not headless and standard output
  // is a terminal (see video_mode_set and cursor_set).
  explicit HostBase(const HostOptions& options);
  HostBase();  // headless, no terminal control, no script
  ~HostBase() override = default;

  // The keys to type before (or, without a real keyboard, instead of) the
  // real keyboard.
  void set_key_script(KeyScript script);
  bool script_done() const { return next_step_ >= script_.size(); }

  // Runs the script up to and including its next key: a shot is written at
  // that moment, a disk change is made then, a wait makes this deliver
  // nothing until its PC time has passed (returning after at most
  // `timeout_ms` of it). With the script used up, a host with a real
  // keyboard reads it (read_real_keys) and PC time follows the host's clock
  // meanwhile; one without ends the program: "key script ended" on stderr,
  // ProgramExit with status 2.
  void wait_for_input(int timeout_ms) override;
  // The processor ran a slice: a paced host waits here until its clock has
  // caught up with PC time. Derived hosts that override it call it too.
  void idle() override;

  // When the terminal is taken: a text mode clears it and homes its cursor;
  // the BIOS cursor moves the terminal's. Derived hosts that override these
  // call them too.
  void video_mode_set(int mode) override;
  void cursor_set(int row, int col) override;
  // On a terminal of UTF-8 (see locale_is_utf8), the bytes of the upper
  // half and 0x7F go out as their UTF-8 glyphs; control codes stay codes.
  bool console_output(const char* data, size_t size) override;

  // Called once the program has ended, before outputs are closed.
  virtual void shutdown() {}

  // Writes the picture as it is now (render_screen) as an RGB PNG; on
  // failure returns false with a message in `error`.
  static bool write_shot(const std::string& path, std::string& error);

  // The user's next-disk key: Ctrl+F4 (`second_drive` false) changes the
  // disk in drive A, or in B when only B was given disks; Ctrl+Shift+F4
  // (`second_drive` true) the disk in B. The program never sees the key.
  static void next_disk_key(bool second_drive);

  bool terminal_control() const { return terminal_control_; }
  // Whether PC time is paced to the host's clock.
  bool paced() const { return paced_; }
  // Whether a shot the script asked for could not be written.
  bool shot_failed() const { return shot_failed_; }

 protected:
  // A host whose user can type (the window, the terminal) says so; its keys
  // come once the script is used up.
  void set_real_keyboard(bool on) { real_keyboard_ = on; }
  bool real_keyboard() const { return real_keyboard_; }

  // Delivers what the user typed into pc::machine().keyboard, waiting at
  // most `timeout_ms` for it (0: just look). Only called on a host with a
  // real keyboard and the script used up. The default waits and delivers
  // nothing.
  virtual void read_real_keys(int timeout_ms);
  // Passes `ms` of the host's time while a paced host's script waits
  // (<wait>) or while nothing is to be delivered; must not deliver keys.
  // The window keeps its events and picture going here. The default sleeps.
  virtual void pass_time(int ms);
  // The PC time, in microseconds, that the host's clock stands for now
  // (what live sound follows); PC time itself on a host that is not paced.
  uint64_t host_pc_us();
  // The script asked for a shot; the default writes it and reports a failure
  // on stderr (the run goes on).
  virtual void take_shot(const std::string& path);
  // The script is used up on a host without a real keyboard. The default
  // writes "key script ended" to stderr and throws pc::ProgramExit{2}.
  [[noreturn]] virtual void script_ended();

 private:
  // Lets up to `ns` of PC time pass: on a paced host by waiting on the
  // host's clock, otherwise at once.
  void let_time_pass(uint64_t ns);
  // PC time moves on to where the host's clock stands, after a wait on it.
  void catch_up();

  KeyScript script_;
  size_t next_step_ = 0;
  bool waiting_ = false;
  uint64_t wait_until_ns_ = 0;  // in PC time
  bool real_keyboard_ = false;
  bool terminal_control_ = false;
  bool utf8_terminal_ = false;
  bool shot_failed_ = false;
  bool paced_ = false;
  Pacer pacer_;
};

}  // namespace host
