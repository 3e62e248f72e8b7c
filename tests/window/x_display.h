// A small client of an X display for the window tests: reading what a
// window shows and closing it the way a window manager does. Kept apart
// because X's headers define names that clash with the test framework's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace window_test {

class XDisplay {
 public:
  XDisplay() = default;
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  ~XDisplay();

  bool open(const std::string& name);
  // Before the server goes away: Xlib ends the process on a lost connection.
  void close();
  // The window's size inside its border; false if it is gone.
  bool window_size(unsigned long window, int& width, int& height);
  // The colour of window pixel (x, y) as 0xRRGGBB; false if unreadable.
  bool pixel(unsigned long window, int x, int y, uint32_t& rgb);
  // The whole window's pixels, rows from the top, as 0xRRGGBB.
  bool image(unsigned long window, int& width, int& height, std::vector<uint32_t>& rgb);
  // The window's title (its WM_NAME, UTF-8); empty if it has none.
  std::string title(unsigned long window);
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager does.
  void request_close(unsigned long window);

 private:
  void* display_ = nullptr;
};

}  // namespace window_test
