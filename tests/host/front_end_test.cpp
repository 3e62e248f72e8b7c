// The pieces every front end is made of, on the headless and the terminal
// front ends: the key script delivered on demand, shots taken in order with
// the keys, waits in PC time (and in the host's on a paced front end), the
// end of the script, a front end's own keyboard after it, disk changes and
// shots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "host/disk_key.h"
#include "host/headless.h"
#include "host/pc_time.h"
#include "host/png_writer.h"
#include "host/script_player.h"
#include "host/shot.h"
#include "host/terminal.h"
#include "host_support.h"
#include "pc/dos_console.h"
#include "pc/dos_process.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "tests/support/video_bios.h"

namespace {

using host::KeyScript;
using host::ScriptPlayer;

KeyScript script_of(const std::string& text) {
  KeyScript s;
  std::string error;
  EXPECT_TRUE(host::parse_key_script(text, s, error)) << error;
  return s;
}

// A front end made of the shared pieces as the real ones are, with a
// keyboard of its own that types 'R' each time it is read, and a count of
// the host's time it was asked to pass.
class KeyboardHost : public pc::HostLink {
 public:
  KeyboardHost(ScriptPlayer& script, bool paced) : script_(script), time_(paced) {}
  void wait_for_input(int timeout_ms) override {
    if (script_.play(timeout_ms, time_, [this](int ms) {
          passed_ms += ms;
          host::sleep_ms(ms);
        }))
      return;
    ++own_reads;
    pc::machine().keyboard.push_char('R');
    time_.catch_up();
  }
  void idle() override { time_.pace(); }
  int own_reads = 0;
  int passed_ms = 0;

 private:
  ScriptPlayer& script_;
  host::PcTime time_;
};

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::machine().reset(); }
  void TearDown() override { pc::machine().host = nullptr; }

  // A headless front end on `player`, attached to the machine.
  std::unique_ptr<host::FrontEnd> headless(ScriptPlayer& player, bool real_time = false) {
    host::HostOptions options;
    options.headless = true;
    options.real_time = real_time;
    auto front_end = host::create_headless_host(options, player);
    pc::machine().host = front_end.get();
    return front_end;
  }
};

TEST_F(FrontEndTest, DeliversOneKeyEachTimeTheProgramFindsNone) {
  ScriptPlayer player(script_of("a<Up>b"));
  const auto front_end = headless(player);
  EXPECT_EQ(pc::machine().keyboard.size(), 0u);
  EXPECT_EQ(getch(), 'a');
  // The script waits while the program has a key to take.
  EXPECT_EQ(pc::machine().keyboard.size(), 0u);
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 72);
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'b');
  EXPECT_TRUE(player.done());
}

TEST_F(FrontEndTest, ShotsComeAfterTheKeysBeforeThemWereTaken) {
  std::vector<std::string> shots;
  ScriptPlayer player(script_of("<shot 0.png>x<shot 1.png><shot 2.png>y<shot 3.png>"),
                      [&](const std::string& path, std::string&) {
                        shots.push_back(path);
                        return true;
                      });
  const auto front_end = headless(player);
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(shots, (std::vector<std::string>{"0.png"}));
  EXPECT_EQ(getch(), 'y');
  EXPECT_EQ(shots, (std::vector<std::string>{"0.png", "1.png", "2.png"}));
  // The last shot is taken when the program asks again, then the script ends.
  EXPECT_THROW(getch(), pc::ProgramExit);
  EXPECT_EQ(shots.size(), 4u);
  EXPECT_FALSE(player.shot_failed());
}

TEST_F(FrontEndTest, AShotThatFailsIsToldAndTheRunGoesOn) {
  ScriptPlayer player(script_of("<shot a.png>x"), [](const std::string& path, std::string& error) {
    error = "shot: cannot write " + path;
    return false;
  });
  const auto front_end = headless(player);
  testing::internal::CaptureStderr();
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shot: cannot write a.png\n");
  EXPECT_TRUE(player.shot_failed());
}

TEST_F(FrontEndTest, AWaitDeliversNothingUntilItsPcTimeHasPassed) {
  ScriptPlayer player(script_of("<wait 120>z"));
  KeyboardHost host(player, false);
  pc::machine().host = &host;
  // A status test just looks: it does not sit out the wait.
  host.wait_for_input(0);
  EXPECT_FALSE(pc::machine().keyboard.has_byte());
  EXPECT_EQ(pc::machine().clock.now_ns(), 0u);
  EXPECT_EQ(getch(), 'z');
  // Free-running, the wait is PC time alone: exactly its length, and no
  // time of the host's.
  EXPECT_EQ(pc::machine().clock.now_ns(), 120000000u);
  EXPECT_EQ(host.passed_ms, 0);
}

// The terminal, and a headless run in real time, keep PC time to the
// host's clock: a wait of the script takes the host's time as well.
TEST_F(FrontEndTest, APacedFrontEndsWaitTakesTheHostsTimeToo) {
  struct Case {
    const char* name;
    bool terminal;
  };
  for (const Case& c : {Case{"headless in real time", false}, Case{"terminal", true}}) {
    SCOPED_TRACE(c.name);
    pc::machine().reset();
    ScriptPlayer player(script_of("<wait 120>z"));
    std::unique_ptr<host::FrontEnd> front_end;
    if (c.terminal) {
      front_end = host::create_terminal_host(host::HostOptions{}, player);
      pc::machine().host = front_end.get();
    } else {
      front_end = headless(player, true);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(getch(), 'z');
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(110));
    EXPECT_GE(pc::machine().clock.now_ns(), 120000000u);
    pc::machine().host = nullptr;
    front_end->shutdown();
  }
}

TEST_F(FrontEndTest, InRealTimeAWaitIsPassedByTheFrontEnd) {
  ScriptPlayer player(script_of("<wait 120>z"));
  KeyboardHost host(player, true);
  pc::machine().host = &host;
  EXPECT_EQ(getch(), 'z');
  EXPECT_GE(host.passed_ms, 110);
  EXPECT_GE(pc::machine().clock.now_ns(), 120000000u);
}

TEST_F(FrontEndTest, TheEndOfTheScriptEndsAProgramWithStatus2) {
  const char* scripts[] = {"", "a", "a<wait 1>", "a<shot s.png>"};
  for (const char* text : scripts) {
    pc::machine().reset();
    ScriptPlayer player(script_of(text), [](const std::string&, std::string&) { return true; });
    const auto front_end = headless(player);
    int status = -1;
    testing::internal::CaptureStderr();
    try {
      for (;;) getch();
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "key script ended\n") << text;
    EXPECT_EQ(status, 2) << text;
    // A status test past the end ends it too.
    pc::machine().keyboard.reset();
    EXPECT_THROW(kbhit(), pc::ProgramExit) << text;
  }
}

TEST_F(FrontEndTest, AFrontEndWithAKeyboardGoesOnToItAfterTheScript) {
  ScriptPlayer player(script_of("s"));
  KeyboardHost host(player, false);
  pc::machine().host = &host;
  EXPECT_EQ(getch(), 's');
  EXPECT_EQ(host.own_reads, 0);
  EXPECT_EQ(getch(), 'R');
  EXPECT_EQ(host.own_reads, 1);
}

// Standard input that ends, or that fails, ends the program on the
// terminal with status 2 and a line that says which: a failure is told
// with its reason, not taken for the end of the keys.
TEST_F(FrontEndTest, TheTerminalSaysWhyNoKeyWillCome) {
  host_test::ScratchDir dir;
  struct Case {
    const char* name;
    std::string input;  // opened as standard input
    int flags;
    const char* said;
  };
  const Case cases[] = {
      {"the end of the input", "/dev/null", O_RDONLY, "keyboard input ended\n"},
      {"a directory", dir.path().string(), O_RDONLY, "keyboard input failed: Is a directory\n"},
      {"open for writing only", "/dev/null", O_WRONLY, "keyboard input failed: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int saved = ::dup(0);
    ASSERT_GE(saved, 0);
    const int input = ::open(c.input.c_str(), c.flags);
    ASSERT_GE(input, 0);
    ::dup2(input, 0);
    ::close(input);
    ScriptPlayer player;
    const auto terminal = host::create_terminal_host(host::HostOptions{}, player);
    pc::machine().host = terminal.get();
    testing::internal::CaptureStderr();
    int status = -1;
    try {
      for (int i = 0; i < 10; ++i) pc::machine().wait_for_input(10);
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    pc::machine().host = nullptr;
    ::dup2(saved, 0);
    ::close(saved);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(said, c.said);
  }
}

TEST_F(FrontEndTest, ADiskChangeInTheScriptIsMadeThereAndTypesNothing) {
  pc::MachineOptions options;
  options.floppy_disks[0] = {"/one", "/two"};
  options.floppy_disks[1] = {"/b"};
  pc::machine().reset(options);
  ScriptPlayer player(script_of("x<disk A>y<disk B><disk A>z"));
  const auto front_end = headless(player);
  const pc::Floppies& f = pc::machine().floppies;
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(f.drive(0).host_dir, "/one");
  EXPECT_EQ(getch(), 'y');
  EXPECT_EQ(f.drive(0).host_dir, "/two");
  EXPECT_EQ(getch(), 'z');
  EXPECT_FALSE(f.drive(0).has_disk);
  EXPECT_FALSE(f.drive(1).has_disk);
  EXPECT_FALSE(pc::machine().keyboard.has_byte()) << "no key of the disk changes reaches the program";
}

struct DiskKeyCase {
  const char* name;
  bool disks_a, disks_b, shift;
  int changed;  // the drive whose disk the key changes; -1 none
};

TEST_F(FrontEndTest, TheNextDiskKeyChangesTheDriveThatHasDisks) {
  const DiskKeyCase cases[] = {
      {"Ctrl+F4 with disks in both: A", true, true, false, 0},
      {"Ctrl+Shift+F4 with disks in both: B", true, true, true, 1},
      {"Ctrl+F4 with only A given disks", true, false, false, 0},
      {"Ctrl+F4 with only B given disks", false, true, false, 1},
      {"Ctrl+Shift+F4 with only A given disks: nothing", true, false, true, -1},
      {"no disks anywhere: nothing", false, false, false, -1},
  };
  for (const DiskKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    pc::MachineOptions options;
    if (c.disks_a) options.floppy_disks[0] = {"/a"};
    if (c.disks_b) options.floppy_disks[1] = {"/b"};
    pc::machine().reset(options);
    host::next_disk_key(c.shift);
    for (int d = 0; d < 2; ++d) {
      const bool given = d == 0 ? c.disks_a : c.disks_b;
      EXPECT_EQ(pc::machine().floppies.drive(d).has_disk, given && d != c.changed) << "drive " << d;
    }
  }
}

TEST_F(FrontEndTest, AShotIsThePictureAsTheDisplayShowsIt) {
  host_test::ScratchDir dir;
  struct ShotCase {
    int mode;
    int width, height;
  };
  const ShotCase cases[] = {{0x12, 640, 480}, {0x03, 640, 400}};
  for (const ShotCase& c : cases) {
    pc::machine().reset();
    REGS regs{};
    regs.x.ax = static_cast<uint16_t>(c.mode);
    int86(0x10, &regs, &regs);
    if (c.mode == 0x12) {
      // Colour value 0 through palette register 0 to DAC 20: a known colour.
      support::point_palette_register(0, 20);
      support::set_dac(20, 63, 32, 1);
    }
    const std::string path = dir.file("shot" + std::to_string(c.mode) + ".png");
    std::string error;
    ASSERT_TRUE(host::write_shot(path, error)) << error;
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    ASSERT_TRUE(host::read_png(path, w, h, rgb, error)) << error;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    if (c.mode == 0x12) {
      // 6-bit 63, 32, 1 become 255, 130, 4.
      EXPECT_EQ(rgb[0], 0xFF8204u);
    }
  }
  std::string error;
  EXPECT_FALSE(host::write_shot(dir.file("no/such/dir/x.png"), error));
  EXPECT_NE(error.find("x.png"), std::string::npos);
}

}  // namespace
