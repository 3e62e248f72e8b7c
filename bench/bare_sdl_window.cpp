// The bare SDL2 program of the window benchmarks: a 640x480 picture in a
// window of the size TINTA's would have, redrawn from memory at each key.
#include "bench/bare_sdl_window.h"

#include <SDL.h>

#include <vector>

#include "host/window_layout.h"

namespace bench {

int run_bare_sdl_window() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // Stays 1, a 640x480 window, when the display's usable bounds cannot be had.
  int factor = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) factor = host::whole_scale(640, 480, usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow(bare_sdl_window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640 * factor, 480 * factor, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 640, 480)
               : nullptr;
  // Each step is tried only if the one before it succeeded, so a null texture stands for a failure
  // of any of the three.
  if (!texture) return 1;
  std::vector<Uint32> picture(640 * 480);
  int colour = 0;
  auto draw = [&] {
    // `colour` stays within 0 to 7, so green runs from 255 down to 38 and never goes negative;
    // colour 5 gives red 265 % 256 = 9, green 100 and blue 485 % 256 = 229.
    const Uint32 rgb = static_cast<Uint32>(colour * 53 % 256) << 16 |
                       static_cast<Uint32>(255 - colour * 31) << 8 | static_cast<Uint32>(colour * 97 % 256);
    for (Uint32& p : picture) p = rgb;
    SDL_UpdateTexture(texture, nullptr, picture.data(), 640 * sizeof(Uint32));
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };
  draw();
  SDL_Event event;
  // Sleeps until an event comes, so nothing is drawn between events; an error from the wait also
  // ends the loop.
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) break;
    if (event.type == SDL_KEYDOWN) {
      colour = (colour + 1) % 8;
      draw();
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      // Repaints an uncovered window in the current colour, without stepping to the next.
      draw();
    }
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace bench
