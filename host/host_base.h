// What every host shares: the key script fed to the keyboard on demand, the
// real keyboard after it (for hosts that have one), screen shots, and the
// terminal that follows the text screen. The window and the headless runner
// derive from it.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

#include "host/key_script.h"
#include "host/options.h"
#include "pc/host_link.h"

namespace host {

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
  // that moment, a disk change is made then, a wait makes this deliver nothing until its time has passed
  // (returning after at most `timeout_ms`). With the script used up, a host
  // with a real keyboard reads it (read_real_keys); one without ends the
  // program: "key script ended" on stderr, ProgramExit with status 2.
  void wait_for_input(int timeout_ms) override;

  // When the terminal is taken: a text mode clears it and homes its cursor;
  // the BIOS cursor moves the terminal's. Derived hosts that override these
  // call them too.
  void video_mode_set(int mode) override;
  void cursor_set(int row, int col) override;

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
  // Passes `ms` of real time while the script waits (<wait>) or while
  // nothing is to be delivered; must not deliver keys. The window keeps its
  // events and picture going here. The default sleeps.
  virtual void pass_time(int ms);
  // The script asked for a shot; the default writes it and reports a failure
  // on stderr (the run goes on).
  virtual void take_shot(const std::string& path);
  // The script is used up on a host without a real keyboard. The default
  // writes "key script ended" to stderr and throws pc::ProgramExit{2}.
  [[noreturn]] virtual void script_ended();

 private:
  KeyScript script_;
  size_t next_step_ = 0;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point wait_until_{};
  bool real_keyboard_ = false;
  bool terminal_control_ = false;
  bool shot_failed_ = false;
};

}  // namespace host
