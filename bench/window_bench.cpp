// Window benchmarks against a real X display (an Xvfb server the run
// starts) with real key events (XTest), as a user meets the window: the
// processor TINTA uses while its window waits for a key and how often it
// wakes, beside a bare SDL2 program in SDL_WaitEvent; TINTA's resident
// memory in its window beside a DOS emulator's window waiting for a key;
// the time from a key pressed to the picture it changes being on the
// display, beside the bare SDL2 program; and presenting one frame in the
// window at a whole factor and between two.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_sdl_window.h"
#include "bench/child_process.h"
#include "bench/side_by_side.h"
#include "bench/x_session.h"
#include "host/window.h"
#include "host/window_layout.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/vga_registers.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string build_dir = BUILD_DIR;

// The run's X display, started at its first use; null (the benchmark
// skipped) where none can be had.
bench::XSession* display(benchmark::State& state) {
  static std::unique_ptr<bench::XSession> session;
  static std::string error;
  if (!session && error.empty()) {
    session = std::make_unique<bench::XSession>();
    if (!session->start(error)) session.reset();
  }
  if (!session) state.SkipWithError(("no X display: " + error).c_str());
  return session.get();
}

// A scratch directory for a program's drive C, removed at the end.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/windowbench-XXXXXX";
    dir = mkdtemp(pattern);
  }
  ~Scratch() { bench::run_to_end({"/bin/rm", "-rf", dir}, "/"); }
  std::string dir;
};

std::vector<std::string> display_env(const bench::XSession& x) {
  return {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy"};
}

// Starts `args` on the display and waits until its window (titled from
// `title` on) is shown, puts it with its left edge at `left` so that no two
// windows cover each other, and waits until the program has settled, its
// processor idle for half a second (or, for a program never idle, `settle`
// has passed); the window, or 0.
unsigned long start_in_window(bench::XSession& x, bench::ChildProcess& child,
                              const std::vector<std::string>& args, const std::string& title,
                              const std::string& dir, int left, std::chrono::seconds settle = 30s) {
  if (!child.start(args, display_env(x), dir, dir + "/log.txt")) {
    std::fprintf(stderr, "%s did not start\n", args[0].c_str());
    return 0;
  }
  unsigned long window = 0;
  const auto until = Clock::now() + 30s;
  while (!window && Clock::now() < until && child.running()) {
    window = x.find_window(title);
    std::this_thread::sleep_for(50ms);
  }
  if (window) x.move(window, left, 0);
  const auto settled = Clock::now() + settle;
  while (window && Clock::now() < settled && child.running()) {
    const long long before = child.cpu_ns();
    std::this_thread::sleep_for(500ms);
    if (child.cpu_ns() - before < 2000000) break;
  }
  if (!child.running() || !window) {
    std::ifstream log(dir + "/log.txt");
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(),
                 std::string(std::istreambuf_iterator<char>(log), {}).c_str());
    return 0;
  }
  return window;
}

std::vector<std::string> tinta_args() { return {build_dir + "/tinta", "--mute"}; }

// This program, which becomes the bare SDL2 program with its option.
std::vector<std::string> bare_args() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return {n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(program_invocation_name),
          bench::bare_sdl_window_option};
}

struct Idle {
  double cpu_percent = 0, wakeups_per_s = 0;
};

Idle idle_over(bench::ChildProcess& child, std::chrono::seconds span) {
  const long long cpu0 = child.cpu_ns(), waits0 = child.waits();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(span);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  return {100.0 * static_cast<double>(child.cpu_ns() - cpu0) / 1e9 / wall,
          static_cast<double>(child.waits() - waits0) / wall};
}

// TINTA's window waiting for a key (its main loop), against the bare SDL2
// program sleeping in SDL_WaitEvent, each measured over five seconds.
void BM_WindowIdleWaitingForAKey(benchmark::State& state) {
  bench::XSession* x = display(state);
  if (!x) return;
  Scratch scratch;
  bench::ChildProcess tinta, bare;
  if (!start_in_window(*x, tinta, tinta_args(), "TINTA", scratch.dir, 0) ||
      !start_in_window(*x, bare, bare_args(), bench::bare_sdl_window_title, scratch.dir, 1280)) {
    state.SkipWithError("TINTA or the bare SDL2 program showed no window");
    return;
  }
  Idle ours, theirs;
  for (auto _ : state) {
    ours = idle_over(tinta, 5s);
    theirs = idle_over(bare, 5s);
  }
  state.counters["cpu_percent"] = ours.cpu_percent;
  state.counters["wakeups_per_s"] = ours.wakeups_per_s;
  state.counters["baseline_cpu_percent"] = theirs.cpu_percent;
  state.counters["baseline_wakeups_per_s"] = theirs.wakeups_per_s;
}
BENCHMARK(BM_WindowIdleWaitingForAKey)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A DOS program that waits for a key (DOS function 08h) and ends.
const unsigned char wait_for_key_com[] = {0xB4, 0x08, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};

// The resident memory of a DOS emulator's window on the same display,
// running the program above; 0 where there is no emulator.
long dos_emulator_kib(bench::XSession& x, const std::string& dir) {
  const std::string emulator = "/usr/bin/dosbox";
  if (access(emulator.c_str(), X_OK) != 0) return 0;
  std::ofstream(dir + "/WAITKEY.COM", std::ios::binary)
      .write(reinterpret_cast<const char*>(wait_for_key_com), sizeof wait_for_key_com);
  std::ofstream(dir + "/dosbox.conf") << "[sdl]\noutput=surface\n[mixer]\nnosound=true\n"
                                         "[speaker]\npcspeaker=false\n[autoexec]\n";
  bench::ChildProcess dos;
  if (!start_in_window(x, dos,
                       {emulator, "-conf", "dosbox.conf", "-c", "mount c .", "-c", "c:", "-c", "WAITKEY"},
                       "DOSBox", dir, 1280, 4s))
    return 0;
  return dos.resident_kib();
}

// TINTA's resident memory once its window waits for a key, against a DOS
// emulator's window waiting for one (where that emulator is installed;
// else the 74 MiB it was measured at), and the bare SDL2 program's.
void BM_WindowResidentMemory(benchmark::State& state) {
  bench::XSession* x = display(state);
  if (!x) return;
  Scratch scratch;
  double ours = 0, bare_kib = 0, emulator = 0;
  for (auto _ : state) {
    bench::ChildProcess tinta, bare;
    if (!start_in_window(*x, tinta, tinta_args(), "TINTA", scratch.dir, 0) ||
        !start_in_window(*x, bare, bare_args(), bench::bare_sdl_window_title, scratch.dir, 1280)) {
      state.SkipWithError("TINTA or the bare SDL2 program showed no window");
      return;
    }
    ours = static_cast<double>(tinta.resident_kib());
    bare_kib = static_cast<double>(bare.resident_kib());
    tinta.stop();
    bare.stop();
    emulator = static_cast<double>(dos_emulator_kib(*x, scratch.dir));
  }
  const bool measured = emulator > 0;
  if (!measured) emulator = 74.0 * 1024;
  state.counters["tinta_mib"] = ours / 1024;
  state.counters["dos_emulator_mib"] = emulator / 1024;
  state.counters["bare_sdl2_mib"] = bare_kib / 1024;
  state.counters["ratio"] = ours / emulator;
  state.SetLabel(measured ? "DOS emulator measured" : "no DOS emulator: its 74 MiB as measured before");
}
BENCHMARK(BM_WindowResidentMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The time from a key pressed on the display to a changed picture in the
// window: `pixel` polled until it shows another colour.
double key_to_picture_ms(bench::XSession& x, unsigned long window, const char* key, int px, int py) {
  x.focus(window);
  uint32_t before = 0, now = 0;
  if (!x.pixel(window, px, py, before)) return -1;
  const auto t0 = Clock::now();
  x.press(key);
  const auto until = t0 + 2s;
  while (Clock::now() < until && x.pixel(window, px, py, now) && now == before) {
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  x.release(key);
  return now == before ? -1 : ms;
}

// Up and Down in turns in TINTA, which change the colour of register 1's
// bar, against any key in the bare SDL2 program, which changes its
// window's colour; a round of each at a time, a pause between rounds as
// between a user's keys.
void BM_KeyToPresentedPicture(benchmark::State& state) {
  bench::XSession* x = display(state);
  if (!x) return;
  Scratch scratch;
  bench::ChildProcess tinta, bare;
  const unsigned long ours = start_in_window(*x, tinta, tinta_args(), "TINTA", scratch.dir, 0);
  const unsigned long theirs =
      start_in_window(*x, bare, bare_args(), bench::bare_sdl_window_title, scratch.dir, 1280);
  if (!ours || !theirs) {
    state.SkipWithError("TINTA or the bare SDL2 program showed no window");
    return;
  }
  int width = 0, height = 0, bar_x = 0, bar_y = 0;
  x->window_size(ours, width, height);
  host::window_point(host::letterbox(640, 480, width, height), 640, 480, 40, 175, bar_x, bar_y);
  std::vector<double> our_ms, their_ms;
  int round = 0;
  for (auto _ : state) {
    const double a = key_to_picture_ms(*x, ours, round % 2 ? "Down" : "Up", bar_x, bar_y);
    std::this_thread::sleep_for(60ms);
    const double b = key_to_picture_ms(*x, theirs, "space", 320, 240);
    std::this_thread::sleep_for(60ms);
    ++round;
    if (a >= 0) our_ms.push_back(a);
    if (b >= 0) their_ms.push_back(b);
  }
  if (our_ms.empty() || their_ms.empty()) {
    state.SkipWithError("no key changed the picture");
    return;
  }
  const double a = bench::median(our_ms), b = bench::median(their_ms);
  state.counters["key_to_picture_ms"] = a;
  state.counters["baseline_ms"] = b;
  state.counters["ratio"] = b > 0 ? a / b : 0;
  state.counters["missed"] =
      static_cast<double>(2 * round - static_cast<int>(our_ms.size() + their_ms.size()));
}
BENCHMARK(BM_KeyToPresentedPicture)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// A clean PC in mode 12h with a window of this process on the display and
// a screen full of all sixteen colours; null (and the benchmark skipped)
// without a window.
std::unique_ptr<host::WindowHost> window_in_mode_12h(benchmark::State& state) {
  bench::XSession* x = display(state);
  if (!x) return nullptr;
  setenv("DISPLAY", x->name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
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

// One frame presented in the window at its first size (a whole factor of
// the picture), a colour changed before each so that there is something
// new to show.
void BM_PresentFrame(benchmark::State& state) {
  auto window = window_in_mode_12h(state);
  if (!window) return;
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

}  // namespace
