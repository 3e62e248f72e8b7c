// What the emulated PC needs from the machine it runs on: input while the
// program waits, and word of the changes a screen or terminal must follow.
// The window, the terminal and the headless runner implement it (host/).
#pragma once
#include <cstddef>

namespace pc {

class HostLink {
 public:
  virtual ~HostLink() = default;
  // The program waits for a key and the keyboard buffer is empty: deliver
  // host input into the machine's keyboard, present the picture if due,
  // and return after at most `timeout_ms` (0: just look). May end the
  // program by throwing ProgramExit (window closed, key script used up).
  virtual void wait_for_input(int timeout_ms) = 0;
  // A video mode was set through the BIOS.
  virtual void video_mode_set(int /*mode*/) {}
  // The BIOS cursor was set (text modes).
  virtual void cursor_set(int /*row*/, int /*col*/) {}
  // The program wrote `size` bytes of code page 437 to the console. A host
  // that shows them on a terminal of another character set writes them in
  // that set and returns true; false sends the bytes to the host's standard
  // output as they are.
  virtual bool console_output(const char* /*data*/, size_t /*size*/) { return false; }
  // The processor calls this after every slice of PC time it runs (see
  // pc/cpu.h): a host that keeps PC time to its own clock waits here while
  // PC time is ahead, and a window stays responsive during long tones; it
  // must not deliver keys.
  virtual void idle() {}
};

}  // namespace pc
