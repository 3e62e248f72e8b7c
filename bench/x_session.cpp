// The window benchmarks' X display: Xvfb started with -displayfd, and an
// Xlib client with the XTest extension.
#include "bench/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

// The header keeps the connection as a void pointer so that it needs no Xlib names. Null stays
// null here, so callers check the result before using it.
Display* as_display(void* p) { return static_cast<Display*>(p); }

// A window that is hidden or gone makes requests fail: the benchmark looks
// again rather than have Xlib end the process.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Moves the mask down until its lowest set bit is bit 0, then takes the pixel's bits there: pixel
// 0x123456 with mask 0xFF00 gives shift 8, mask 0xFF and 0x34. A zero mask ends the loop at once
// and gives 0.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<uint32_t>((pixel >> shift) & mask);
}

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    rest.erase(0, colon + 1);
  }
  return false;
}

}  // namespace

bool XSession::start(std::string& error) {
  if (!on_path("Xvfb")) {
    error = "no Xvfb (tools/setup-deps installs it)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return false;
  }
  const std::string xvfb = "/usr/bin/Xvfb";
  if (!server_.start({access(xvfb.c_str(), X_OK) == 0 ? xvfb : std::string("Xvfb"), "-displayfd",
                      std::to_string(fds[1]), "-screen", "0", "2560x1024x24", "-nolisten", "tcp"})) {
    close(fds[0]);
    close(fds[1]);
    error = "Xvfb did not start";
    return false;
  }
  // The server holds its own copy of the write end. With this one closed, a server that dies early
  // makes read return 0 at once instead of leaving poll to wait out its time.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The ten seconds apply to each byte, not to the whole number. A newline, end of file or timeout
  // ends the loop, and only an empty number counts as failure.
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb named no display";
    stop();
    return false;
  }
  name_ = ":" + number;
  // Xlib has one error handler for the whole process, so this also covers other X connections made
  // in it.
  XSetErrorHandler(&ignore_error);
  display_ = XOpenDisplay(name_.c_str());
  int event = 0, error_base = 0, major = 0, minor = 0;
  if (!display_ || !XTestQueryExtension(as_display(display_), &event, &error_base, &major, &minor)) {
    error = "no XTest on the display";
    stop();
    return false;
  }
  return true;
}

void XSession::stop() {
  // The client must disconnect while the server still runs: Xlib ends the process when it finds a
  // connection broken.
  if (display_) XCloseDisplay(as_display(display_));
  display_ = nullptr;
  server_.stop();
  name_.clear();
}

unsigned long XSession::find_window(const std::string& title) {
  Display* d = as_display(display_);
  if (!d) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // Only direct children of the root are searched, and XQueryTree lists them from the bottom of
  // the stack up, so the lowest match wins.
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    // A window can vanish after the query; the call then returns 0 and the window is skipped.
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      if (std::strncmp(name, title.c_str(), title.size()) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

bool XSession::window_size(unsigned long window, int& width, int& height) {
  XWindowAttributes a;
  if (!display_ || !XGetWindowAttributes(as_display(display_), window, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

bool XSession::pixel(unsigned long window, int x, int y, uint32_t& rgb) {
  Display* d = as_display(display_);
  if (!d) return false;
  // Null when the point lies outside the window or the window is not shown.
  XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long p = XGetPixel(image, 0, 0);
  // Packing by 16 and 8 relies on channels of 8 bits, as the 24-bit screen has.
  rgb = channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 | channel(p, image->blue_mask);
  XDestroyImage(image);
  return true;
}

void XSession::move(unsigned long window, int x, int y) {
  Display* d = as_display(display_);
  if (!d) return;
  XMoveWindow(d, window, x, y);
  XSync(d, False);
}

void XSession::focus(unsigned long window) {
  Display* d = as_display(display_);
  if (!d) return;
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  // Waits until the server has handled the focus change, so that a key pressed next goes to this
  // window.
  XSync(d, False);
}

void XSession::press(const char* name) {
  Display* d = as_display(display_);
  if (!d) return;
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(name)), True, CurrentTime);
  // Sends the event without waiting for an answer.
  XFlush(d);
}

void XSession::release(const char* name) {
  Display* d = as_display(display_);
  if (!d) return;
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(name)), False, CurrentTime);
  XFlush(d);
}

}  // namespace bench
