// The X display the window benchmarks run against, as a user's programs
// meet one: an Xvfb server started for the run, and a client of it that
// finds a program's window, reads what the window shows and types real
// key events into it through XTest. Apart from the benchmarks, whose
// headers X's names would clash with.
#pragma once
#include <cstdint>
#include <string>

#include "bench/child_process.h"

namespace bench {

class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession() { stop(); }

  // Starts Xvfb on a display it picks, a screen wide enough for two
  // windows of 1280x960 side by side, and connects to it; false with a
  // message when there is no Xvfb, XTest or display.
  bool start(std::string& error);
  void stop();
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // The first shown top-level window whose title begins with `title`, or
  // 0 while there is none.
  unsigned long find_window(const std::string& title);
  bool window_size(unsigned long window, int& width, int& height);
  // The colour of window pixel (x, y) as 0xRRGGBB; false if unreadable.
  bool pixel(unsigned long window, int x, int y, uint32_t& rgb);
  // Moves `window` so that its top left corner is at (x, y) of the screen.
  void move(unsigned long window, int x, int y);
  // Gives `window` the keyboard.
  void focus(unsigned long window);
  // Presses and releases the key of keysym `name` ("Up", "q"), as the
  // keyboard does; each is sent at once.
  void press(const char* name);
  void release(const char* name);

 private:
  ChildProcess server_;
  std::string name_;
  void* display_ = nullptr;
};

}  // namespace bench
