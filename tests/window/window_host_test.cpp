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
    host_ = host::create_window_host(options, error);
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

  // The window's pixel showing picture pixel (x, y), as 0xRRGGBB.
  static uint32_t shown_at(int x, int y) {
    SDL_Window* w = window();
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    if (!r) return 0xDEADBEEF;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const host::ViewRect view = host::letterbox(640, 480, ow, oh);
    int wx = 0, wy = 0;
    host::window_point(view, 640, 480, x, y, wx, wy);
    const SDL_Rect one{wx, wy, 1, 1};
    uint32_t pixel = 0;
    if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0) return 0xDEADBEEF;
    return pixel & 0xFFFFFF;
  }

  std::unique_ptr<host::HostBase> host_;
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
      {"Enter and Esc", {key_down(SDL_SCANCODE_RETURN, SDLK_RETURN), key_down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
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

TEST_F(WindowHostTest, WindowIsShownOnlyInGraphicsModes) {
  ASSERT_NE(window(), nullptr);
  auto shown = [] { return !(SDL_GetWindowFlags(window()) & SDL_WINDOW_HIDDEN); };
  // It appears once the program waits in the graphics mode...
  pc::machine().wait_for_input(0);
  EXPECT_TRUE(shown());
  // ...goes with a text mode...
  bios_set_mode(0x03);
  pc::machine().wait_for_input(0);
  EXPECT_FALSE(shown());
  // ...and stays hidden through a graphics mode that is left at once.
  bios_set_mode(0x12);
  bios_set_mode(0x03);
  pc::machine().wait_for_input(0);
  EXPECT_FALSE(shown());
  bios_set_mode(0x0D);
  host_->idle();
  EXPECT_TRUE(shown());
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
