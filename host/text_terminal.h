// The terminal that follows the PC's text screen: when the program's
// standard output is a terminal (and the run is not headless), a text mode
// clears it, the BIOS cursor moves its cursor, and on a terminal of UTF-8
// the console's code page 437 goes out as UTF-8. The window and the
// terminal front end pass their HostLink calls of the same names to it.
#pragma once
#include <cstddef>
#include <string>

#include "host/options.h"

namespace host {

class TextTerminal {
 public:
  // Takes the terminal when `options` is not headless and standard output
  // is a terminal.
  explicit TextTerminal(const HostOptions& options);

  bool taken() const { return taken_; }
  // A text mode clears the terminal and homes its cursor.
  void video_mode_set(int mode);
  // The BIOS cursor moves the terminal's.
  void cursor_set(int row, int col);
  // On the terminal taken, writes the bytes and returns true: on a terminal
  // of UTF-8 (see locale_is_utf8) the upper half, 0x7F and the control
  // codes other than bell, backspace, tab, line feed and carriage return as
  // their UTF-8 glyphs; on another, those control codes and 0x80 to 0x9F
  // as '?'. False (the terminal is not taken) leaves the bytes to the
  // caller.
  bool console_output(const char* data, size_t size);
  // Sets the terminal's title (OSC 2) where the terminal takes one; the
  // title it had is kept (xterm's title stack) and put back by
  // restore_title().
  void set_title(const std::string& title);
  void restore_title();

 private:
  bool taken_ = false;
  bool utf8_ = false;
  bool titles_ = false;  // the terminal takes titles
  bool title_set_ = false;
};

}  // namespace host
