// The baseline of the window benchmarks: a bare SDL2 program as anyone
// would write it, a 640x480 picture of one colour scaled into a window of
// the size TINTA's has, that sleeps in SDL_WaitEvent and draws the picture
// in the next colour at every key. The benchmark
// program becomes it when started with bare_sdl_window_option.
#pragma once

namespace bench {

constexpr const char* bare_sdl_window_option = "--bare-sdl-window";
constexpr const char* bare_sdl_window_title = "BARE SDL2";

// Runs the window until it is closed or Esc is pressed; the exit status.
int run_bare_sdl_window();

}  // namespace bench
