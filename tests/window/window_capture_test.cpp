// The window's captures and its 640x350 picture, in this process on SDL's
// memory-only video driver: Ctrl+F5 writes a picture and Ctrl+F6 starts and
// stops a recording into the capture folder, the title says where each
// went, the program sees none of these keys, and the 350 lines of mode 10h
// fill the window's height as they filled a monitor's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/capture.h"
#include "host/png_writer.h"
#include "host/window.h"
#include "host/window_layout.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "tests/host/host_support.h"

namespace {

void bios_set_mode(int mode) {
  REGS regs{};
  regs.h.al = static_cast<uint8_t>(mode);
  int86(0x10, &regs, &regs);
}

SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// Lines `from` to `to` of a 16-colour mode in colour 15.
void paint_lines(int from, int to) {
  for (int y = from; y <= to; ++y)
    for (int x = 0; x < 80; ++x)
      pc::machine().vga.set_planes_at(static_cast<uint16_t>(y * 80 + x), 0xFFFFFFFFu);
}

SDL_Window* the_window() {
  for (Uint32 id = 1; id < 10000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// The window's pixel at (x, y) of its output, as 0xRRGGBB.
uint32_t window_pixel(int x, int y) {
  SDL_Renderer* r = SDL_GetRenderer(the_window());
  const SDL_Rect one{x, y, 1, 1};
  uint32_t pixel = 0;
  if (!r || SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0) return 0xDEADBEEF;
  return pixel & 0xFFFFFF;
}

class WindowCaptureTest : public testing::Test {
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
  }
  void TearDown() override {
    pc::machine().host = nullptr;
    host_.reset();
  }
  void press(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event e = key_down(scancode, sym, KMOD_LCTRL);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    pc::machine().wait_for_input(0);
  }
  std::vector<std::string> files_ending(const std::string& ending) const {
    std::vector<std::string> found;
    for (const std::string& name : support::entries(dir_.path().string()))
      if (name.size() > ending.size() &&
          name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        found.push_back(dir_.file(name));
    return found;
  }
  std::string title() const { return SDL_GetWindowTitle(the_window()); }

  host_test::ScratchDir dir_;
  host::Capture capture_{host::CaptureSettings{dir_.path().string(), false, "tinta"}};
  host::ScriptPlayer player_{{}, {}, &capture_};
  std::unique_ptr<host::WindowHost> host_;
};

TEST_F(WindowCaptureTest, CtrlF5WritesThePictureAndTheTitleSaysWhere) {
  bios_set_mode(0x12);
  paint_lines(0, 9);
  pc::machine().wait_for_input(0);
  press(SDL_SCANCODE_F5, SDLK_F5);
  const std::vector<std::string> pngs = files_ending(".png");
  ASSERT_EQ(pngs.size(), 1u);
  EXPECT_NE(title().find("  picture written to " + pngs[0]), std::string::npos) << title();
  EXPECT_FALSE(pc::machine().keyboard.has_byte()) << "the program sees nothing of the key";
  pc::Picture picture;
  std::string error;
  ASSERT_TRUE(host::read_png(pngs[0], picture.width, picture.height, picture.rgb, error)) << error;
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.rgb[0], 0xFFFFFFu);
  EXPECT_EQ(picture.rgb[size_t(10) * 640], 0u);
}

TEST_F(WindowCaptureTest, CtrlF6StartsAndStopsARecordingOfPictureAndSound) {
  bios_set_mode(0x12);
  pc::machine().wait_for_input(0);
  press(SDL_SCANCODE_F6, SDLK_F6);
  ASSERT_EQ(files_ending(".webp").size(), 0u) << "written when it stops";
  EXPECT_TRUE(capture_.recording());
  EXPECT_NE(title().find("  recording into " + capture_.recording_path()), std::string::npos) << title();
  pc::machine().clock.advance_ns(200000000);
  paint_lines(100, 120);
  pc::machine().wait_for_input(0);
  pc::machine().clock.advance_ns(200000000);
  press(SDL_SCANCODE_F6, SDLK_F6);
  EXPECT_FALSE(capture_.recording());
  const std::vector<std::string> webp = files_ending(".webp"), wav = files_ending(".wav");
  ASSERT_EQ(webp.size(), 1u);
  ASSERT_EQ(wav.size(), 1u);
  EXPECT_NE(title().find("  recorded " + webp[0] + " (2 pictures, "), std::string::npos) << title();
  EXPECT_FALSE(pc::machine().keyboard.has_byte());
}

TEST_F(WindowCaptureTest, The350LinesOfMode10hFillTheWindowsHeight) {
  bios_set_mode(0x10);
  paint_lines(0, 174);  // the upper half of the picture
  pc::machine().wait_for_input(0);
  ASSERT_TRUE(host_->present_now());
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(SDL_GetRenderer(the_window()), &width, &height);
  ASSERT_EQ(width * 3, height * 4) << "the window's first size is 4:3";
  // Square pixels would leave bands above and below the picture.
  EXPECT_EQ(window_pixel(width / 2, 1), 0xFFFFFFu) << "the picture reaches the window's top";
  EXPECT_EQ(window_pixel(width / 2, height / 2 - 3), 0xFFFFFFu);
  EXPECT_EQ(window_pixel(width / 2, height / 2 + 3), 0u);
  // The picture as Ctrl+F5 writes it is the monitor's too.
  press(SDL_SCANCODE_F5, SDLK_F5);
  pc::Picture picture;
  std::string error;
  ASSERT_EQ(files_ending(".png").size(), 1u);
  ASSERT_TRUE(host::read_png(files_ending(".png")[0], picture.width, picture.height, picture.rgb, error));
  EXPECT_EQ(picture.height, 480);
  EXPECT_EQ(picture.rgb[size_t(239) * 640], 0xFFFFFFu);
  EXPECT_EQ(picture.rgb[size_t(240) * 640], 0u);
}

}  // namespace
