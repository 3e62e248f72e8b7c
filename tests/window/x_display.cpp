// The window tests' X client.
#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window_test {

namespace {
// Reads and closes other programs' windows over one Xlib connection, held in display_. open() must
// succeed first; without a connection the readers return false or an empty string and a close
// request does nothing. Sizes are asked for afresh on each call, since a window may resize or
// vanish between calls, and output arguments are written only on success.
Display* as_display(void* p) { return static_cast<Display*>(p); }

// Shifts the mask down until its lowest set bit is bit 0, then the pixel by as much: mask 0xFF00
// takes 8 shifts, so 0x3D3D7D gives 0x3D. A zero mask ends the loop at once and gives 0. The value
// isn't scaled, so callers get 0xRRGGBB only from 8-bit channels.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<uint32_t>((pixel >> shift) & mask);
}
// A window that is hidden or gone makes requests fail; the tests look again
// later rather than have Xlib end the process.
int ignore_error(Display*, XErrorEvent*) { return 0; }
}  // namespace

XDisplay::~XDisplay() { close(); }

void XDisplay::close() {
  if (display_) XCloseDisplay(as_display(display_));
  // Makes a second call harmless, such as the destructor's after an explicit close.
  display_ = nullptr;
}

bool XDisplay::open(const std::string& name) {
  // The handler is process-wide, not tied to this display. With it a failed request comes back as
  // zero or null, which the readers check.
  XSetErrorHandler(&ignore_error);
  display_ = XOpenDisplay(name.c_str());
  return display_ != nullptr;
}

bool XDisplay::window_size(unsigned long window, int& width, int& height) {
  XWindowAttributes attributes;
  if (!display_ || !XGetWindowAttributes(as_display(display_), window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool XDisplay::pixel(unsigned long window, int x, int y, uint32_t& rgb) {
  if (!display_) return false;
  XWindowAttributes attributes;
  // XGetImage fails on a window that isn't viewable, and that includes one with an unmapped
  // ancestor.
  if (!XGetWindowAttributes(as_display(display_), window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(as_display(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
  // Also null when (x, y) lies outside the window, or when it went away after the check above.
  if (!image) return false;
  const unsigned long p = XGetPixel(image, 0, 0);
  rgb = (channel(p, image->red_mask) << 16) | (channel(p, image->green_mask) << 8) |
        channel(p, image->blue_mask);
  XDestroyImage(image);
  return true;
}

bool XDisplay::image(unsigned long window, int& width, int& height, std::vector<uint32_t>& rgb) {
  if (!display_) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(as_display(display_), window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(as_display(display_), window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  width = attributes.width;
  height = attributes.height;
  // Widened before multiplying so the product can't overflow an int. Rows follow one another: at
  // width 640, pixel (40, 175) is element 112040.
  rgb.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      rgb[static_cast<size_t>(y) * width + x] = (channel(p, image->red_mask) << 16) |
                                                (channel(p, image->green_mask) << 8) |
                                                channel(p, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

std::string XDisplay::title(unsigned long window) {
  if (!display_) return {};
  Display* d = as_display(display_);
  // SDL sets the UTF-8 title as _NET_WM_NAME; WM_NAME holds a Latin-1 form.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length 1024 counts 32-bit units, so at most 4096 bytes of title are read. A missing
  // property still returns Success, but with no data.
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

void XDisplay::request_close(unsigned long window) {
  if (!display_) return;
  Display* d = as_display(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &e);
  // XSendEvent only queues the request; unflushed, it could sit in the buffer while the caller
  // waits for the program to end.
  XFlush(d);
}

}  // namespace window_test
