// Programs in a real window on a virtual X display: the keys typed into
// TINTA's window change the bar's colour as the DAC says, and Q or closing
// the window ends the program with status 0, a signal ends it as the signal
// does; a text-mode program's screen
// is drawn in the font and takes keys; Ctrl+F4 changes the disk; Alt+Enter
// there and back leaves the picture in place; the title names the colour
// under the pointer; without a sound device one line says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "colour/hlsdac.h"
#include "host/window_layout.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/screen_render.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/trace_lines.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: only a broken program takes this long.
constexpr auto patience = 30s;

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A child process, killed (with its process group) when this goes away.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { kill(); }

  // Runs argv[0] from PATH or by path with `env` added to the environment,
  // standard output and error into the given files (or /dev/null), in `dir`.
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& out_path = "/dev/null", const std::string& err_path = "/dev/null",
             const std::string& dir = "", int keep_fd = -1) {
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::setpgid(0, 0);
      // Goes too if the test process dies without cleaning up.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      support::redirect_standard_streams(out_path, err_path);
      for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) ::close(fd);
      if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
      std::vector<char*> args = support::argv_of(argv);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    return true;
  }

  // The exit status once the child has ended within `limit`; none if it
  // is still running then (or was killed by a signal).
  std::optional<int> wait_exit(std::chrono::steady_clock::duration limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return std::nullopt;
      }
      if (std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  bool running() const { return pid_ > 0; }

  // Sends `sig` and waits up to `limit` for the end: the signal that ended
  // the child, or -1 - its exit status when it exited; none if it runs on.
  std::optional<int> signal_end(int sig, std::chrono::steady_clock::duration limit) {
    if (pid_ <= 0) return std::nullopt;
    ::kill(pid_, sig);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1 - WEXITSTATUS(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  void kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

using support::read_file;

// The colour bar 1 shows for a hue, with lightness and saturation 0.5, as
// the colour routine programs the DAC.
uint32_t bar_colour(float hue) {
  pc::machine().reset();
  REGS regs{};
  regs.h.al = 0x12;
  int86(0x10, &regs, &regs);
  EXPECT_EQ(hlsdac(0.5f, hue, hue, 0.5f, 1, 1, 1), 0);
  const pc::Rgb6 c = pc::machine().vga.colour_of(1);
  return (uint32_t{pc::dac_to_8bit(c.r)} << 16) | (uint32_t{pc::dac_to_8bit(c.g)} << 8) |
         pc::dac_to_8bit(c.b);
}

class XvfbTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool is not installed (tools/setup-deps installs them)";
    tinta_ = fs::path(BUILD_DIR) / "tinta";
    keybeep_ = fs::path(TEST_PROGRAM_DIR) / "keybeep";
    ASSERT_TRUE(fs::exists(tinta_)) << tinta_ << " is not built";
    ASSERT_TRUE(fs::exists(keybeep_)) << keybeep_ << " is not built";
    work_ = fs::temp_directory_path() / ("window_test_" + std::to_string(::getpid()));
    fs::create_directories(work_);

    // Xvfb picks a free display itself and names it on the pipe when ready.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(xvfb_.start(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
        "/dev/null", (work_ / "xvfb.log").string(), "", fds[1]));
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(patience).count())) > 0) {
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << read_file(work_ / "xvfb.log");
    display_name_ = ":" + number;
    ASSERT_TRUE(display_.open(display_name_));
    std::string error;
    ASSERT_TRUE(font_.load(pc::default_font_path, error)) << error;
  }

  void TearDown() override {
    tinta_run_.kill();
    display_.close();
    xvfb_.kill();
    std::error_code ignored;
    if (!work_.empty()) fs::remove_all(work_, ignored);
  }

  std::vector<std::string> display_env() const {
    return {"DISPLAY=" + display_name_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY="};
  }

  void start_tinta() { start(tinta_.string(), {"--mute"}); }

  // Runs `program` with `args` in the test's directory on the display,
  // standard output and error into out.txt and err.txt.
  void start(const std::string& program, std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), program);
    // Later settings win: the test's own over the display's.
    const std::vector<std::string> base = display_env();
    env.insert(env.begin(), base.begin(), base.end());
    ASSERT_TRUE(tinta_run_.start(args, env, (work_ / "out.txt").string(), (work_ / "err.txt").string(),
                                 work_.string()));
  }

  // Runs xdotool with `args` on the test's display; its standard output.
  std::string xdotool(const std::string& args) {
    const std::string command = "DISPLAY=" + display_name_ + " xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, pipe)) out += buf;
      ::pclose(pipe);
    }
    return out;
  }

  // The shown window of the program `name` (its title begins with the name;
  // what follows names the colour under the pointer); 0 if none appeared.
  unsigned long find_window(const std::string& name = "TINTA") {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until && tinta_run_.running()) {
      const std::string ids = xdotool("search --onlyvisible --name '^" + name + "( |$)'");
      if (!ids.empty()) return std::stoul(ids);
      std::this_thread::sleep_for(100ms);
    }
    return 0;
  }

  // What the window shows at pixel (x, y) of a picture of the given size,
  // as 0xRRGGBB.
  uint32_t shown_at(unsigned long w, int x, int y, int picture_w = 640, int picture_h = 480) {
    int width = 0, height = 0;
    if (!display_.window_size(w, width, height)) return 0xDEADBEEF;
    const host::ViewRect view = host::letterbox(picture_w, picture_h, width, height);
    int wx = 0, wy = 0;
    host::window_point(view, picture_w, picture_h, x, y, wx, wy);
    uint32_t rgb = 0;
    return display_.pixel(w, wx, wy, rgb) ? rgb : 0xDEADBEEF;
  }

  // Waits until the bar shows `expected`; the colour it showed last.
  uint32_t wait_for_bar(unsigned long w, uint32_t expected) {
    const auto until = std::chrono::steady_clock::now() + patience;
    uint32_t seen = 0;
    while (std::chrono::steady_clock::now() < until && tinta_run_.running()) {
      seen = shown_at(w, 40, 175);
      if (seen == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }

  // How many pixels of the text `text` at text row `row`, column 0, the
  // window shows otherwise than the font draws them (light grey on black);
  // -1 when the window cannot be read. The picture must be at a whole
  // scale factor.
  int text_mismatches(unsigned long w, int row, const std::string& text) {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    if (!display_.image(w, width, height, rgb)) return -1;
    const host::ScalePlan plan = host::scale_plan(640, 400, width, height);
    if (plan.smooth) return -1;
    const int k = plan.whole_factor;
    int wrong = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          const bool ink = font_.row(static_cast<uint8_t>(text[i]), y) & (0x80 >> x);
          const int wx = plan.view.x + (static_cast<int>(i) * 8 + x) * k;
          const int wy = plan.view.y + (row * 16 + y) * k;
          if (rgb[static_cast<size_t>(wy) * width + wx] != (ink ? 0xAAAAAAu : 0u)) ++wrong;
        }
      }
    }
    return wrong;
  }

  // Waits until text row `row` shows `text`.
  bool wait_for_text(unsigned long w, int row, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until && tinta_run_.running()) {
      if (text_mismatches(w, row, text) == 0) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // Waits until the window's title is `title`; the title seen last.
  std::string wait_for_title(unsigned long w, const std::string& title) {
    const auto until = std::chrono::steady_clock::now() + patience;
    std::string seen;
    while (std::chrono::steady_clock::now() < until && tinta_run_.running()) {
      seen = display_.title(w);
      if (seen == title) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }

  pc::Font font_;
  fs::path tinta_, keybeep_, work_;
  Child xvfb_, tinta_run_;
  std::string display_name_;
  window_test::XDisplay display_;
};

TEST_F(XvfbTest, UpKeysInTheWindowChangeTheBarAndQEnds) {
  // The colours to expect, worked out before TINTA starts: hue 0 by default,
  // then one step of 0.1 per Up, added in 32-bit floats as the editor does.
  std::vector<uint32_t> expected{bar_colour(0.0f)};
  float hue = 0.0f;
  for (int i = 0; i < 3; ++i) {
    hue = hue + 0.1f;
    expected.push_back(bar_colour(hue));
  }
  ASSERT_NE(expected[0], expected[1]);

  start_tinta();
  const unsigned long w = find_window();
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  EXPECT_EQ(wait_for_bar(w, expected[0]), expected[0]) << std::hex;

  xdotool("windowfocus --sync " + std::to_string(w));
  for (size_t i = 1; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    xdotool("key Up");
    EXPECT_EQ(wait_for_bar(w, expected[i]), expected[i]) << std::hex;
  }

  xdotool("key q");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
  // The text screen is the terminal TINTA was started from.
  EXPECT_NE(read_file(work_ / "out.txt").find("REELSMITH, v3.00"), std::string::npos);
}

// The window closed by any means ends the program as the window manager's
// close does: status 0, nothing on stderr, and every recording written (the
// trace with its exit line, a whole WAV, the screen). The display going
// away (last, since it takes the display with it) ends it the same way.
TEST_F(XvfbTest, ClosingTheWindowByAnyMeansEndsWithStatusZeroAndTheRecordings) {
  const struct {
    const char* label;
    std::function<void(unsigned long)> close;
  } ways[] = {
      {"as the window manager does", [this](unsigned long w) { display_.request_close(w); }},
      {"destroyed by another client",
       [this](unsigned long w) { xdotool("windowclose " + std::to_string(w)); }},
      {"its connection cut", [this](unsigned long w) { xdotool("windowkill " + std::to_string(w)); }},
      {"the display gone",
       [this](unsigned long) {
         display_.close();  // the test's own connection would end it too
         xvfb_.kill();
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.label);
    for (const char* name : {"t.jsonl", "w.wav", "s.txt"}) fs::remove(work_ / name);
    start(tinta_.string(), {"--mute", "--trace", "t.jsonl", "--wav", "w.wav", "--screen", "s.txt"});
    const unsigned long w = find_window();
    ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
    way.close(w);
    EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
    // No error of Xlib's about the window or the connection. (When the
    // connection goes while a frame is being presented, the GL library may
    // still ask Xlib for an extension, which says it is missing.)
    const std::string err = read_file(work_ / "err.txt");
    EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
    EXPECT_EQ(err.find("X connection"), std::string::npos) << err;
    EXPECT_EQ(err.find("XIO"), std::string::npos) << err;
    const std::vector<std::string> trace = support::read_lines((work_ / "t.jsonl").string());
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(support::text_field(trace.back(), "ev"), "exit");
    EXPECT_EQ(support::number_field(trace.back(), "status"), 0);
    // A WAV whose sizes are those of the file.
    const std::string wav = read_file(work_ / "w.wav");
    ASSERT_GT(wav.size(), 44u);
    auto u32 = [&](size_t at) {
      uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav[at + i]);
      return v;
    };
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(u32(4), wav.size() - 8);
    EXPECT_EQ(u32(40), wav.size() - 44);
    const std::string screen = read_file(work_ / "s.txt");
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25) << screen;
  }
}

TEST_F(XvfbTest, ASignalEndsTheProgramAsItWouldWithoutAWindow) {
  // Not a quit that would end it with the status of a normal end: an
  // installer stopped by SIGTERM has not succeeded.
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    start_tinta();
    ASSERT_NE(find_window(), 0u) << read_file(work_ / "err.txt");
    EXPECT_EQ(tinta_run_.signal_end(sig, patience), std::optional<int>(sig)) << read_file(work_ / "err.txt");
  }
}

TEST_F(XvfbTest, ATextModeProgramsScreenIsDrawnInTheFontAndTakesKeys) {
  start(keybeep_.string(), {"--mute"});
  const unsigned long w = find_window("KEYBEEP");
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  EXPECT_TRUE(wait_for_text(w, 0, "keybeep ready")) << text_mismatches(w, 0, "keybeep ready");
  xdotool("windowfocus --sync " + std::to_string(w));
  xdotool("type ab");
  xdotool("key Up");
  EXPECT_TRUE(wait_for_text(w, 1, "key 97"));
  EXPECT_TRUE(wait_for_text(w, 2, "key 98"));
  EXPECT_TRUE(wait_for_text(w, 3, "key 72 ext"));
  xdotool("key q");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
  EXPECT_EQ(read_file(work_ / "out.txt"), "keybeep ready\nkey 97\nkey 98\nkey 72 ext\nkey 113\nbye\n");
}

TEST_F(XvfbTest, TintasBannerShowsInTheWindowBeforeTheEditor) {
  // At a slow processor the banner's pause lasts seconds.
  start(tinta_.string(), {"--mute", "--cpu-speed", "1"});
  const unsigned long w = find_window();
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  EXPECT_TRUE(wait_for_text(w, 3, " ***************   *           REELSMITH, v3.00"));
  // Then the editor's colour bars.
  const uint32_t bar = bar_colour(0.0f);
  EXPECT_EQ(wait_for_bar(w, bar), bar);
  xdotool("windowfocus --sync " + std::to_string(w));
  xdotool("key q");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
}

TEST_F(XvfbTest, CtrlF4InTheWindowChangesTheDisk) {
  fs::create_directories(work_ / "d1");
  fs::create_directories(work_ / "d2");
  start(keybeep_.string(), {"--mute", "--drive", "A=d1,d2", "--trace", "t.jsonl"});
  const unsigned long w = find_window("KEYBEEP");
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  ASSERT_TRUE(wait_for_text(w, 0, "keybeep ready"));
  xdotool("windowfocus --sync " + std::to_string(w));
  xdotool("key ctrl+F4");
  xdotool("key ctrl+F4");
  xdotool("key q");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
  EXPECT_EQ(read_file(work_ / "out.txt"), "keybeep ready\nkey 113\nbye\n");
  const std::string trace = read_file(work_ / "t.jsonl");
  const size_t second = trace.find("{\"ev\":\"disk\",\"drive\":\"A\",\"disk\":2,");
  EXPECT_NE(second, std::string::npos) << trace;
  EXPECT_NE(trace.find("{\"ev\":\"disk\",\"drive\":\"A\",\"disk\":0,", second), std::string::npos) << trace;
}

TEST_F(XvfbTest, CtrlF5AndCtrlF6InTheWindowCaptureAndTheTitleSaysWhere) {
  start(keybeep_.string(), {"--mute", "--capture-dir", "caps"});
  const unsigned long w = find_window("KEYBEEP");
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  ASSERT_TRUE(wait_for_text(w, 0, "keybeep ready"));
  xdotool("windowfocus --sync " + std::to_string(w));
  xdotool("key ctrl+F6");
  // The title ends with where the capture went (the colour under the
  // pointer may come before it).
  const auto title_saying = [&](const std::string& notice) {
    const auto until = std::chrono::steady_clock::now() + patience;
    std::string seen;
    while (std::chrono::steady_clock::now() < until && tinta_run_.running()) {
      seen = display_.title(w);
      if (seen.rfind("KEYBEEP", 0) == 0 && seen.find("  " + notice) != std::string::npos) break;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  };
  {
    const std::string seen = title_saying("recording into caps/keybeep-");
    EXPECT_NE(seen.find("  recording into caps/keybeep-"), std::string::npos) << seen;
  }
  xdotool("key a");
  ASSERT_TRUE(wait_for_text(w, 1, "key 97"));
  std::this_thread::sleep_for(300ms);
  xdotool("key ctrl+F6");
  {
    const std::string seen = title_saying("recorded caps/keybeep-");
    EXPECT_NE(seen.find("  recorded caps/keybeep-"), std::string::npos) << seen;
  }
  xdotool("key ctrl+F5");
  {
    const std::string seen = title_saying("picture written to caps/");
    EXPECT_NE(seen.find("  picture written to caps/"), std::string::npos) << seen;
  }
  xdotool("key q");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
  EXPECT_EQ(read_file(work_ / "out.txt"), "keybeep ready\nkey 97\nkey 113\nbye\n")
      << "no capture key reached it";
  std::map<std::string, int> kinds;
  for (const auto& entry : fs::directory_iterator(work_ / "caps")) ++kinds[entry.path().extension().string()];
  EXPECT_EQ(kinds, (std::map<std::string, int>{{".png", 1}, {".wav", 1}, {".webp", 1}}));
  const std::string err = read_file(work_ / "err.txt");
  EXPECT_NE(err.find("capture: recorded caps/keybeep-"), std::string::npos) << err;
}

TEST_F(XvfbTest, AltEnterThereAndBackLeavesThePictureInPlace) {
  // No window manager runs here, so full screen is not given: the window
  // must then show its picture where it was, not where SDL thought the
  // full screen would put it.
  start(keybeep_.string(), {"--mute"});
  const unsigned long w = find_window("KEYBEEP");
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  ASSERT_TRUE(wait_for_text(w, 0, "keybeep ready"));
  xdotool("windowfocus --sync " + std::to_string(w));
  for (int toggle = 1; toggle <= 2; ++toggle) {
    SCOPED_TRACE(toggle);
    xdotool("key alt+Return");
    // Let the size settle, then a key makes a line to look at.
    std::this_thread::sleep_for(1s);
    xdotool("key a");
    EXPECT_TRUE(wait_for_text(w, toggle, "key 97")) << text_mismatches(w, toggle, "key 97");
    EXPECT_EQ(text_mismatches(w, 0, "keybeep ready"), 0);
  }
  xdotool("key q");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
}

TEST_F(XvfbTest, TheTitleNamesTheColourUnderThePointer) {
  // Bar 1 at the start: hue 0, lightness and saturation 0.5, which the
  // colour routine makes 15, 15, 31 in DAC register 1 (the default one of
  // palette register 1); 8-bit 61, 61, 125.
  const std::string expected = "TINTA  reg 1 \u2192 DAC 1  (15,15,31)  #3D3D7D";
  const uint32_t bar = 0x3D3D7D;

  start_tinta();
  const unsigned long w = find_window();
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  ASSERT_EQ(wait_for_bar(w, bar), bar);
  int width = 0, height = 0;
  ASSERT_TRUE(display_.window_size(w, width, height));
  int wx = 0, wy = 0;
  host::window_point(host::letterbox(640, 480, width, height), 640, 480, 40, 175, wx, wy);
  xdotool("mousemove --window " + std::to_string(w) + " " + std::to_string(wx) + " " + std::to_string(wy));
  EXPECT_EQ(wait_for_title(w, expected), expected);
  // Off the window: the name alone.
  xdotool("mousemove 0 0");
  EXPECT_EQ(wait_for_title(w, "TINTA"), "TINTA");
  xdotool("windowfocus --sync " + std::to_string(w));
  xdotool("key q");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
}

TEST_F(XvfbTest, WithoutASoundDeviceOneLineSaysSo) {
  // The sound library's own messages stay away; where a sound device
  // exists nothing is said at all.
  start(keybeep_.string(), {"--type", "q"}, {"SDL_AUDIODRIVER=alsa"});
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
  const std::string err = read_file(work_ / "err.txt");
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Every core kept busy by processes of the test's own: each spins until it
// is ended by its pid, and ends itself after a minute in any case.
class CoreLoad {
 public:
  CoreLoad() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::alarm(60);
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~CoreLoad() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  CoreLoad(const CoreLoad&) = delete;
  CoreLoad& operator=(const CoreLoad&) = delete;
  size_t size() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

// Stretches of the raw 16-bit mono sound SDL's disk driver wrote that are
// not silent, in milliseconds: [start, length].
std::vector<std::pair<double, double>> heard_stretches(const std::string& raw) {
  std::vector<std::pair<size_t, size_t>> stretches;
  const size_t gap = 441;  // 10 ms of silence ends a stretch
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    const auto sample =
        static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
    if (sample == 0) continue;
    const size_t n = i / 2;
    if (!stretches.empty() && n - stretches.back().second <= gap)
      stretches.back().second = n;
    else
      stretches.emplace_back(n, n);
  }
  std::vector<std::pair<double, double>> ms;
  for (const auto& [first, last] : stretches) ms.emplace_back(first / 44.1, (last + 1 - first) / 44.1);
  return ms;
}

TEST_F(XvfbTest, OnALoadedMachineToneOneLastsItsLengthInTheLiveSound) {
  CoreLoad load;
  ASSERT_GT(load.size(), 0u);
  const std::string audio = (work_ / "sound.raw").string();
  const std::string trace = (work_ / "trace.jsonl").string();
  // Three prompts, each with tone 1 (50,000 x 1485 / 327,675 = 226.6 ms).
  const std::string keys = "<wait 300>r<wait 500><Esc><wait 300>r<wait 500><Esc><wait 300>r<wait 500><Esc>q";
  const auto started = std::chrono::steady_clock::now();
  start(tinta_.string(), {"--type", keys, "--trace", trace},
        {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
  ASSERT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
  const double run_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

  constexpr double tone_one_ms = 50000 * 1485.0 / 327675;
  auto number = [](const std::string& line, const std::string& key) {
    const size_t at = line.rfind("\"" + key + "\":");
    return at == std::string::npos ? 0.0 : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
  };
  std::vector<double> traced;
  double last_t = 0;
  for (const std::string& line : support::read_lines(trace)) {
    if (support::text_field(line, "ev") == "tone") traced.push_back(number(line, "ms"));
    last_t = number(line, "t");
  }
  ASSERT_EQ(traced.size(), 3u);
  for (double ms : traced) EXPECT_NEAR(ms, tone_one_ms, 0.1);
  // Paced: the run took at least its PC time (less the processor's lead).
  EXPECT_GT(last_t, 2900.0);
  EXPECT_GE(run_ms, last_t - 10.0);

  const auto heard = heard_stretches(read_file(audio));
  ASSERT_EQ(heard.size(), 3u) << read_file(work_ / "err.txt");
  for (const auto& [at, length] : heard)
    EXPECT_NEAR(length, tone_one_ms, tone_one_ms * 0.05) << "at " << at << " ms";
}

TEST_F(XvfbTest, InstallersScreensAreDrawnInTheFontAndItInstallsFromTwoDisks) {
  // The two disks, made as make dist makes them, and an empty drive C.
  fs::create_directories(work_ / "C");
  for (const char* input : {"hlsdac", "besthues"}) support::write_file((work_ / input).string(), input);
  const support::RunResult made = support::run_program(
      std::string(BUILD_DIR) + "/tools/dist_disks",
      {"--out", work_.string(), "--hlsdac", "hlsdac", "--besthues", "besthues"}, work_.string());
  ASSERT_EQ(made.status, 0) << made.err;

  start(std::string(BUILD_DIR) + "/reelsmith-install",
        {"--mute", "--drive", "A=DISK1,DISK2", "--drive", "C=C"});
  const unsigned long w = find_window("REELSMITH-INSTALL");
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  // The pointer off the picture, whose colour the title would name too.
  xdotool("mousemove 0 0");
  // Drive A has a stack of disks: the title says how to change them.
  EXPECT_EQ(wait_for_title(w, "REELSMITH-INSTALL  Ctrl+F4: next disk"),
            "REELSMITH-INSTALL  Ctrl+F4: next disk");
  // The menu below the nine lines of the explanation.
  ASSERT_TRUE(wait_for_text(w, 9, "Enter your selection:")) << text_mismatches(w, 9, "Enter your selection:");
  EXPECT_EQ(text_mismatches(w, 10, "  1) Proceed with complete installation."), 0);
  xdotool("windowfocus --sync " + std::to_string(w));
  xdotool("type 1");
  xdotool("key Return");
  // The drive's default, edited in place through the BIOS cursor.
  ASSERT_TRUE(wait_for_text(w, 4, "?_A")) << text_mismatches(w, 4, "?_A");
  EXPECT_EQ(text_mismatches(w, 3, "Enter a drive"), 0);
  xdotool("key BackSpace");
  xdotool("type b");
  ASSERT_TRUE(wait_for_text(w, 4, "?_b"));
  xdotool("key BackSpace");
  xdotool("type a");
  xdotool("key Return");
  ASSERT_TRUE(wait_for_text(w, 5, "?_C:\\RV"));
  xdotool("key Return");
  ASSERT_TRUE(wait_for_text(w, 6, "Path does not exist.  Create it (Y/N)?"));
  xdotool("type y");
  ASSERT_TRUE(wait_for_text(w, 0, "Insert disk # 1 in drive 'A' (press any key to cont)"));
  xdotool("type x");
  ASSERT_TRUE(wait_for_text(w, 0, "Insert disk # 2 in drive 'A' (press any key to cont)"));
  xdotool("key ctrl+F4");
  // For a few seconds the title names the disk put in.
  EXPECT_EQ(wait_for_title(w, "REELSMITH-INSTALL  A: DISK2, 2 of 2"), "REELSMITH-INSTALL  A: DISK2, 2 of 2");
  xdotool("type x");
  ASSERT_TRUE(wait_for_text(w, 3, "Reelsmith.  Have fun!"));
  EXPECT_EQ(text_mismatches(w, 5, "Press any key to continue"), 0);
  xdotool("type x");
  // The installer's last words stay until a key closes the window.
  const std::string held = "REELSMITH-INSTALL  ended with status 0; any key closes the window";
  EXPECT_EQ(wait_for_title(w, held), held);
  EXPECT_TRUE(wait_for_text(w, 6, "INSTALL complete"));
  EXPECT_FALSE(tinta_run_.wait_exit(500ms).has_value());
  xdotool("key space");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
  const std::string out = read_file(work_ / "out.txt");
  EXPECT_EQ(out.substr(out.size() - 17), "INSTALL complete\n");
  EXPECT_TRUE(fs::exists(work_ / "C" / "RV" / "SAMPLE" / "SHOT_026.SNP"));
  EXPECT_EQ(read_file(work_ / "C" / "RV" / "TINTA.EXE"), read_file(work_ / "DISK1" / "TINTA.EXE"));
}

TEST_F(XvfbTest, AProgramsLastWordsStayUntilTheWindowIsClosed) {
  // Three drives that are no floppy drive: the installer ends with errors.
  start(std::string(BUILD_DIR) + "/reelsmith-install",
        {"--mute", "--type", "1<Enter><Backspace>c<Enter>x<Backspace>c<Enter>x<Backspace>c<Enter>x"});
  const unsigned long w = find_window("REELSMITH-INSTALL");
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  xdotool("mousemove 0 0");
  const std::string held = "REELSMITH-INSTALL  ended with status 1; any key closes the window";
  EXPECT_EQ(wait_for_title(w, held), held);
  const std::string out = read_file(work_ / "out.txt");
  EXPECT_EQ(out.substr(out.size() - 31), "INSTALL terminates with errors\n");
  // Closing the window ends the process with the program's status.
  display_.request_close(w);
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(1)) << read_file(work_ / "err.txt");
}

TEST_F(XvfbTest, NothingLeftToReadClosesTheWindowAtOnce) {
  // The abort clears the screen before the installer ends.
  start(std::string(BUILD_DIR) + "/reelsmith-install", {"--mute", "--type", "3<Enter>"});
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
}

TEST_F(XvfbTest, ThePromptRunsInTheWindowAndExitClosesItAtOnce) {
  fs::create_directories(work_ / "C");
  start(std::string(BUILD_DIR) + "/reelsmith-pc", {"--mute", "--drive", "C=C"});
  const unsigned long w = find_window("REELSMITH-PC");
  ASSERT_NE(w, 0u) << read_file(work_ / "err.txt");
  ASSERT_TRUE(wait_for_text(w, 0, "C:\\>")) << text_mismatches(w, 0, "C:\\>");
  xdotool("windowfocus --sync " + std::to_string(w));
  xdotool("type ver");
  xdotool("key Return");
  EXPECT_TRUE(wait_for_text(w, 2, "DOS Version 5.00"));
  EXPECT_TRUE(wait_for_text(w, 4, "C:\\>"));
  // EXIT is the user's own end: nothing is held.
  xdotool("type exit");
  xdotool("key Return");
  EXPECT_EQ(tinta_run_.wait_exit(patience), std::optional<int>(0)) << read_file(work_ / "err.txt");
}

}  // namespace
