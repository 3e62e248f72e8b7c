// Window benchmarks: presenting one frame (the planes turned into RGB, the
// texture upload and the copy to the window, at a whole factor and between
// two), the time from a key event to
// the picture it changed being presented, and the processor a program uses
// while it polls for a key in the window. SDL's memory-only video driver is
// used unless SDL_VIDEODRIVER names another (x11 under Xvfb, say).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/window.h"
#include "pc/dos_console.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"

namespace {

// A clean PC in mode 12h with a window host and a screen full of all
// sixteen colours; null (and the benchmark skipped) without a window.
std::unique_ptr<host::WindowHost> window_in_mode_12h(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  pc::machine().reset();
  host::HostOptions options;
  options.mute = true;
  std::string error;
  static host::ScriptPlayer no_script;  // the window's keys alone
  std::unique_ptr<host::WindowHost> window = host::create_window_host(options, no_script, error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return nullptr;
  }
  pc::machine().host = window.get();
  REGS regs{};
  regs.h.al = 0x12;
  int86(0x10, &regs, &regs);
  pc::Vga& vga = pc::machine().vga;
  for (uint16_t offset = 0; offset < 80 * 480; ++offset)
    vga.set_planes_at(offset, 0x0F330F55u * (offset % 7 + 1));
  return window;
}

void set_dac(int reg, int r, int g, int b) {
  outp(vga::dac_write_index_port, reg);
  outp(vga::dac_data_port, r & 63);
  outp(vga::dac_data_port, g & 63);
  outp(vga::dac_data_port, b & 63);
}

void BM_PresentFrame(benchmark::State& state) {
  auto window = window_in_mode_12h(state);
  if (!window) return;
  int step = 0;
  for (auto _ : state) {
    set_dac(1, step, 63 - step, step / 2);  // something new to show
    ++step;
    if (!window->present_now()) {
      state.SkipWithError("the window did not present");
      break;
    }
  }
  pc::machine().host = nullptr;
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMillisecond);

// The same in a window between two whole factors, where the picture goes
// through a whole factor and one smooth step down (argument: the window's
// width; the height keeps 4:3, so the limiting side is filled).
void BM_PresentFrameBetweenFactors(benchmark::State& state) {
  auto window = window_in_mode_12h(state);
  if (!window) return;
  const int width = static_cast<int>(state.range(0));
  for (Uint32 id = 1; id < 10000; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) {
      SDL_SetWindowSize(w, width, width * 3 / 4);
      break;
    }
  }
  int step = 0;
  for (auto _ : state) {
    set_dac(1, step, 63 - step, step / 2);
    ++step;
    if (!window->present_now()) {
      state.SkipWithError("the window did not present");
      break;
    }
  }
  pc::machine().host = nullptr;
}
BENCHMARK(BM_PresentFrameBetweenFactors)->Arg(1000)->Arg(1900)->Unit(benchmark::kMillisecond);

// A key event arrives while the program waits; the program takes it,
// changes a colour and waits again, which presents the change. Timed from
// the event to the end of that present; between rounds a frame's time
// passes untimed, as between a user's key presses.
void BM_KeyToPresentedPicture(benchmark::State& state) {
  auto window = window_in_mode_12h(state);
  if (!window) return;
  pc::Machine& m = pc::machine();
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.wait_for_input(20);
    while (m.keyboard.has_byte()) m.keyboard.take();
    state.ResumeTiming();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_UP;
    e.key.keysym.sym = SDLK_UP;
    SDL_PushEvent(&e);
    while (!m.keyboard.has_byte()) m.wait_for_input(50);
    while (m.keyboard.has_byte()) m.keyboard.take();
    set_dac(1, ++step, 0, 0);
    m.wait_for_input(0);
  }
  m.host = nullptr;
}
BENCHMARK(BM_KeyToPresentedPicture)->Unit(benchmark::kMillisecond)->Iterations(50);

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A program polling kbhit for two seconds with the window shown: the
// processor time it takes, as a percentage of one core.
void BM_WindowIdleWhilePolling(benchmark::State& state) {
  auto window = window_in_mode_12h(state);
  if (!window) return;
  window->present_now();  // the first frame's set-up is not idling
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpu0 = process_cpu_seconds();
    const auto wall0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(2))
      benchmark::DoNotOptimize(kbhit());
    cpu += process_cpu_seconds() - cpu0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  }
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  pc::machine().host = nullptr;
}
BENCHMARK(BM_WindowIdleWhilePolling)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
