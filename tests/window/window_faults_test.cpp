// The window when SDL fails to take a picture: the frame that failed is
// presented again at the next chance, not taken as shown, and each distinct
// failure is told on stderr once. The failure is made by this program's own
// SDL_UpdateTexture, which the window host (linked into it) calls in place
// of SDL's and which hands every call on to SDL's unless told to fail.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/window.h"
#include "host/window_layout.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "tests/support/video_bios.h"

namespace {

// The reason the next updates fail with; null: they go to SDL.
const char* update_failure = nullptr;

}  // namespace

extern "C" int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  if (update_failure) return SDL_SetError("%s", update_failure);
  using Update = int (*)(SDL_Texture*, const SDL_Rect*, const void*, int);
  static const auto sdl_update = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateTexture"));
  return sdl_update(texture, rect, pixels, pitch);
}

namespace {

class WindowFaultTest : public testing::Test {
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
    REGS regs{};
    regs.h.al = 0x12;
    int86(0x10, &regs, &regs);
    // Palette register 0 to DAC 20; the whole screen is colour 0.
    support::point_palette_register(0, 20);
  }
  void TearDown() override {
    update_failure = nullptr;
    pc::machine().host = nullptr;
    host_.reset();
  }

  // The program waits for a key after more than a frame's time: whatever
  // is waiting to be shown is due.
  void next_frame() {
    SDL_Delay(40);
    pc::machine().wait_for_input(0);
  }

  // The window's pixel at the top left of the picture, as 0xRRGGBB.
  static uint32_t shown_top_left() {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 10000 && !window; ++id) window = SDL_GetWindowFromID(id);
    SDL_Renderer* r = window ? SDL_GetRenderer(window) : nullptr;
    if (!r) return 0xDEADBEEF;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    const host::ViewRect view = host::letterbox(640, 480, ow, oh);
    int wx = 0, wy = 0;
    host::window_point(view, 640, 480, 0, 0, wx, wy);
    const SDL_Rect one{wx, wy, 1, 1};
    uint32_t pixel = 0;
    if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0) return 0xDEADBEEF;
    return pixel & 0xFFFFFF;
  }

  host::ScriptPlayer player_;
  std::unique_ptr<host::WindowHost> host_;
};

TEST_F(WindowFaultTest, AFrameThatFailsIsPresentedAgainOnceSdlTakesIt) {
  support::set_dac(20, 0, 0, 63);
  next_frame();
  ASSERT_EQ(shown_top_left(), 0x0000FFu);
  // The picture changes while SDL refuses it: the window keeps what it had.
  support::set_dac(20, 63, 0, 0);
  update_failure = "no room";
  testing::internal::CaptureStderr();
  next_frame();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown_top_left(), 0x0000FFu);
  // SDL takes pictures again and nothing has changed since: the change that
  // failed is shown all the same.
  update_failure = nullptr;
  next_frame();
  EXPECT_EQ(shown_top_left(), 0xFF0000u);
}

TEST_F(WindowFaultTest, EachDistinctFailureIsToldOnce) {
  next_frame();
  testing::internal::CaptureStderr();
  int colour = 0;
  for (const char* reason : {"no room", "no room", "device lost", "no room", "device lost"}) {
    update_failure = reason;
    support::set_dac(20, ++colour, 0, 0);  // something new to show each time
    next_frame();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "window picture: no room\nwindow picture: device lost\n");
}

}  // namespace
