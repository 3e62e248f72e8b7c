// The window host in this process, on SDL's memory-only video driver: keys
// and closing reach the program as they should, the window follows the
// video mode, and what the program changes is what the window presents.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "colour/hlsdac.h"
#include "host/window.h"
#include "host/window_layout.h"
#include "pc/dos_process.h"
#include "pc/dos_regs.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "pc/screen_render.h"
#include "tests/support/video_bios.h"

namespace {

void bios_set_mode(int mode) {
  REGS regs{};
  regs.h.al = static_cast<uint8_t>(mode);
  int86(0x10, &regs, &regs);
}

SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

SDL_Event mouse_at(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event window_event(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

SDL_Event window_close() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  return e;
}

std::vector<uint8_t> take_bytes() {
  std::vector<uint8_t> bytes;
  pc::Keyboard& keyboard = pc::machine().keyboard;
  while (keyboard.has_byte()) bytes.push_back(keyboard.take());
  return bytes;
}

class WindowHostTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    pc::machine().reset();
    host::HostOptions options;
    options.mute = true;
    std::string error;
    host_ = host::create_window_host(options, player_, error);
    ASSERT_TRUE(host_) << error;
    pc::machine().host = host_.get();
    bios_set_mode(0x12);
  }
  void TearDown() override {
    pc::machine().host = nullptr;
    host_.reset();
  }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  // The window the host opened (the only one there is).
  static SDL_Window* window() {
    for (Uint32 id = 1; id < 10000; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }

  // The window's pixel showing pixel (x, y) of a picture of the given size,
  // as 0xRRGGBB.
  static uint32_t shown_at(int x, int y, int picture_w = 640, int picture_h = 480) {
    SDL_Window* w = window();
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    if (!r) return 0xDEADBEEF;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const host::ViewRect view = host::letterbox(picture_w, picture_h, ow, oh);
    int wx = 0, wy = 0;
    host::window_point(view, picture_w, picture_h, x, y, wx, wy);
    const SDL_Rect one{wx, wy, 1, 1};
    uint32_t pixel = 0;
    if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0) return 0xDEADBEEF;
    return pixel & 0xFFFFFF;
  }

  host::ScriptPlayer player_;
  std::unique_ptr<host::WindowHost> host_;
};

struct DeliveryCase {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<uint8_t> bytes;
};

TEST_F(WindowHostTest, KeysArriveAsTheDosKeyboardHoldsThem) {
  const DeliveryCase cases[] = {
      {"Up", {key_down(SDL_SCANCODE_UP, SDLK_UP)}, {key::extended_prefix, scan::up}},
      {"F12", {key_down(SDL_SCANCODE_F12, SDLK_F12)}, {key::extended_prefix, scan::f12}},
      {"letters as text", {key_down(SDL_SCANCODE_Q, SDLK_q), text("q"), text("Hé")}, {'q', 'H', 0x82}},
      {"Enter and Esc",
       {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN), key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
       {key::enter, key::escape}},
      {"Ctrl-C", {key_down(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL)}, {key::ctrl_c}},
      {"Alt+Enter is the window's", {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}, {}},
  };
  for (const DeliveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SDL_Event& e : c.events) push(e);
    pc::machine().wait_for_input(0);
    EXPECT_EQ(take_bytes(), c.bytes);
  }
}

TEST_F(WindowHostTest, CtrlF4ChangesTheDiskAndTypesNothing) {
  pc::MachineOptions options;
  options.floppy_disks[0] = {"/one", "/two"};
  pc::machine().reset(options);
  pc::machine().host = host_.get();
  const pc::FloppyDrive& a = pc::machine().floppies.drive(0);
  push(key_down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL));
  pc::machine().wait_for_input(0);
  EXPECT_EQ(a.host_dir, "/two");
  // Held down, the key repeats: the disk is not changed again.
  SDL_Event repeat = key_down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL);
  repeat.key.repeat = 1;
  push(repeat);
  pc::machine().wait_for_input(0);
  EXPECT_EQ(a.host_dir, "/two");
  push(key_down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL));
  pc::machine().wait_for_input(0);
  EXPECT_FALSE(a.has_disk);
  EXPECT_EQ(take_bytes(), std::vector<uint8_t>{});
}

TEST_F(WindowHostTest, ClosingEndsTheProgramWithStatusZero) {
  const SDL_Event closes[] = {quit(), window_close()};
  for (const SDL_Event& e : closes) {
    push(e);
    try {
      pc::machine().wait_for_input(50);
      ADD_FAILURE() << "the program went on after the window closed";
    } catch (const pc::ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
    }
  }
}

TEST_F(WindowHostTest, BusyProgramSeesTheCloseButNoKeys) {
  push(key_down(SDL_SCANCODE_UP, SDLK_UP));
  host_->idle();
  EXPECT_FALSE(pc::machine().keyboard.has_byte());
  // The key waits for the program's next read.
  pc::machine().wait_for_input(0);
  EXPECT_EQ(take_bytes(), (std::vector<uint8_t>{key::extended_prefix, scan::up}));

  // A close queued behind a key is still seen by a busy program.
  push(key_down(SDL_SCANCODE_DOWN, SDLK_DOWN));
  push(quit());
  SDL_Delay(20);  // idle() looks at events only now and then
  EXPECT_THROW(host_->idle(), pc::ProgramExit);
  EXPECT_FALSE(pc::machine().keyboard.has_byte());
}

TEST_F(WindowHostTest, WindowIsShownInEveryModeFromTheFirstWait) {
  ASSERT_NE(window(), nullptr);
  auto shown = [] { return !(SDL_GetWindowFlags(window()) & SDL_WINDOW_HIDDEN); };
  // Not before the program waits or is busy, so that a mode set only to
  // test for the adapter shows nothing...
  EXPECT_FALSE(shown());
  pc::machine().wait_for_input(0);
  EXPECT_TRUE(shown());
  // ...and then in the text modes as in the graphics modes.
  bios_set_mode(0x03);
  pc::machine().wait_for_input(0);
  EXPECT_TRUE(shown());
  bios_set_mode(0x0D);
  host_->idle();
  EXPECT_TRUE(shown());
  host_->shutdown();
  EXPECT_FALSE(shown());
}

TEST_F(WindowHostTest, TheTextScreenIsDrawnInTheFont) {
  bios_set_mode(0x03);
  pc::TextScreen& text = pc::machine().text;
  const std::string line = "INSTALL \x11\xD9 \xB0\xDB\xFF~";
  text.set_cursor(24, 60);
  text.write(line.data(), line.size());
  pc::machine().wait_for_input(50);
  const pc::Font& font = pc::machine().font;
  // Every pixel of the written cells: light grey characters on black.
  int wrong = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int px = (60 + static_cast<int>(i)) * 8 + x, py = 24 * 16 + y;
        const bool ink = font.row(static_cast<uint8_t>(line[i]), y) & (0x80 >> x);
        const uint32_t got = shown_at(px, py, 640, 400);
        if (got != (ink ? 0xAAAAAAu : 0u) && ++wrong <= 5)
          ADD_FAILURE() << "cell " << i << " pixel " << x << "," << y << ": " << std::hex << got;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WindowHostTest, TheTextCursorBlinksAtTheBiosCursor) {
  bios_set_mode(0x03);
  REGS regs{};
  regs.h.ah = 0x02;
  regs.h.dh = 12;
  regs.h.dl = 40;
  int86(0x10, &regs, &regs);
  // Lines 13 and 14 of the cell under the default cursor shape; line 12 is
  // never lit in a blank cell.
  const int x = 40 * 8 + 3, y = 12 * 16;
  bool on = false, off = false;
  for (int i = 0; i < 40 && !(on && off); ++i) {
    pc::machine().wait_for_input(20);
    const uint32_t line13 = shown_at(x, y + 13, 640, 400), line14 = shown_at(x, y + 14, 640, 400);
    EXPECT_EQ(line13, line14);
    on = on || line13 == 0xAAAAAA;
    off = off || line13 == 0;
    EXPECT_EQ(shown_at(x, y + 12, 640, 400), 0u);
  }
  EXPECT_TRUE(on) << "the cursor never showed";
  EXPECT_TRUE(off) << "the cursor never went off";
}

struct TitleCase {
  const char* name;
  int mode;
  int picture_w, picture_h;
  int x, y;  // the picture pixel under the pointer, or off the picture
  void (*paint)();
  const char* title;  // after the program's name
};

// Colour value 5 at picture pixel (100, 50) of mode 12h, through palette
// register 5 to DAC register 9.
void paint_planar() {
  pc::machine().vga.set_planes_at(50 * 80 + 100 / 8, 0x00FF00FFu);  // planes 0 and 2
  support::point_palette_register(5, 9);
  support::set_dac(9, 31, 15, 20);
}

// Pixel (10, 10) of mode 13h holds 200, DAC register 200 is pure red.
void paint_linear() {
  const int o = 10 * 320 + 10;
  pc::Vga& vga = pc::machine().vga;
  uint32_t planes = vga.planes_at(static_cast<uint16_t>(o >> 2));
  planes |= uint32_t{200} << (8 * (o & 3));
  vga.set_planes_at(static_cast<uint16_t>(o >> 2), planes);
  support::set_dac(200, 63, 0, 0);
}

// The text screen: an 'H' at the top left, whose left column is lit.
void paint_text() { pc::machine().text.write('H'); }

TEST_F(WindowHostTest, TheTitleNamesTheColourUnderThePointer) {
  const TitleCase cases[] = {
      {"planar", 0x12, 640, 480, 100, 50, paint_planar, "  reg 5 \u2192 DAC 9  (31,15,20)  #7D3D51"},
      {"planar background", 0x12, 640, 480, 108, 50, paint_planar, "  reg 0 \u2192 DAC 0  (0,0,0)  #000000"},
      {"256 colours", 0x13, 320, 200, 10, 10, paint_linear, "  DAC 200  (63,0,0)  #FF0000"},
      {"text character", 0x03, 640, 400, 1, 5, paint_text, "  reg 7 \u2192 DAC 7  (42,42,42)  #AAAAAA"},
      {"text background", 0x03, 640, 400, 7, 5, paint_text, "  reg 0 \u2192 DAC 0  (0,0,0)  #000000"},
      // The text screen leaves a border in the window: the name alone.
      {"off the picture", 0x03, 640, 400, 5, -10, paint_text, ""},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    bios_set_mode(c.mode);
    c.paint();
    pc::machine().wait_for_input(0);
    const std::string program = SDL_GetWindowTitle(window());
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window()), &ow, &oh);
    const host::ViewRect view = host::letterbox(c.picture_w, c.picture_h, ow, oh);
    int wx = 0, wy = 0;
    host::window_point(view, c.picture_w, c.picture_h, c.x, c.y, wx, wy);
    push(mouse_at(wx, wy));
    pc::machine().wait_for_input(0);
    EXPECT_EQ(SDL_GetWindowTitle(window()), program + c.title);
    EXPECT_FALSE(pc::machine().keyboard.has_byte()) << "the program sees nothing of the mouse";
    // The pointer leaves the window: the program's name alone again.
    push(window_event(SDL_WINDOWEVENT_LEAVE));
    pc::machine().wait_for_input(0);
    EXPECT_EQ(SDL_GetWindowTitle(window()), program);
  }
}

TEST_F(WindowHostTest, TheTitleFollowsAColourChangedUnderAStillPointer) {
  paint_planar();
  pc::machine().wait_for_input(0);
  const std::string program = SDL_GetWindowTitle(window());
  int wx = 0, wy = 0;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(SDL_GetRenderer(window()), &ow, &oh);
  host::window_point(host::letterbox(640, 480, ow, oh), 640, 480, 100, 50, wx, wy);
  push(mouse_at(wx, wy));
  pc::machine().wait_for_input(0);
  support::set_dac(9, 63, 63, 63);
  pc::machine().wait_for_input(100);
  EXPECT_EQ(SDL_GetWindowTitle(window()), program + "  reg 5 \u2192 DAC 9  (63,63,63)  #FFFFFF");
}

TEST_F(WindowHostTest, EveryChangeReachesThePresentedPicture) {
  // A bar of colour 1 around (40, 175), then a run of colour changes made
  // one after another, faster than frames are due: after each wait for a
  // key the window shows the colour just set.
  pc::Vga& vga = pc::machine().vga;
  for (int y = 170; y <= 180; ++y)
    for (int x = 32; x < 48; x += 8) vga.set_planes_at(static_cast<uint16_t>(y * 80 + x / 8), 0xFF);
  const float hues[] = {0.1f, 0.2f, 0.3f, 0.45f, 0.9f};
  for (float hue : hues) {
    SCOPED_TRACE(hue);
    ASSERT_EQ(hlsdac(0.5f, hue, hue, 0.5f, 1, 1, 1), 0);
    const pc::Rgb6 dac = vga.colour_of(1);
    const uint32_t expected = (uint32_t{pc::dac_to_8bit(dac.r)} << 16) |
                              (uint32_t{pc::dac_to_8bit(dac.g)} << 8) | pc::dac_to_8bit(dac.b);
    pc::machine().wait_for_input(100);
    EXPECT_EQ(shown_at(40, 175), expected) << std::hex;
  }
  // Colour 0 around it stays black.
  EXPECT_EQ(shown_at(40, 150), 0u);
}

}  // namespace
