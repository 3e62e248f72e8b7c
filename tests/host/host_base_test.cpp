// The shared host: the key script delivered on demand, shots taken in order
// with the keys, waits, the end of the script, and the real keyboard after it.
#include <gtest/gtest.h>

#include "host/host_base.h"
#include "host/png_writer.h"
#include "host/terminal.h"
#include "host_support.h"
#include "pc/dos_console.h"
#include "pc/dos_process.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "tests/support/video_bios.h"

namespace {

using host::KeyScript;

// EXPECT_TRUE, unlike ASSERT_TRUE, may be used in a function that returns a value, so a script
// that does not parse fails the test but the body still runs on whatever `s` holds.
KeyScript script_of(const std::string& text) {
  KeyScript s;
  std::string error;
  EXPECT_TRUE(host::parse_key_script(text, s, error)) << error;
  return s;
}

// A host that counts what it is asked to do.
class CountingHost : public host::HostBase {
 public:
  explicit CountingHost(bool keyboard = false) { set_real_keyboard(keyboard); }
  // A headless host on the given options (--real-time paces it).
  explicit CountingHost(const host::HostOptions& options) : HostBase(options) {}
  std::vector<std::string> shots;
  int real_reads = 0;
  int passed_ms = 0;

 protected:
  // Only the path is recorded and no file is written, so a test can compare the order of shots
  // with the order of keys.
  void take_shot(const std::string& path) override { shots.push_back(path); }
  // The pushed 'R' is what lets a getch() past the end of the script return, and it cannot be
  // confused with a key of the scripts used here.
  void read_real_keys(int) override {
    ++real_reads;
    pc::machine().keyboard.push_char('R');
  }
  // The base is still called after counting, so the time really passes and can be measured from
  // outside too.
  void pass_time(int ms) override {
    passed_ms += ms;
    HostBase::pass_time(ms);
  }
};

class HostBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::machine().reset(); }
  // The hosts are locals of the test bodies and are gone by now, while the machine outlives them;
  // without this it would keep a dangling pointer into the next test.
  void TearDown() override { pc::machine().host = nullptr; }
};

TEST_F(HostBaseTest, DeliversOneKeyEachTimeTheProgramFindsNone) {
  CountingHost host;
  host.set_key_script(script_of("a<Up>b"));
  pc::machine().host = &host;
  EXPECT_EQ(pc::machine().keyboard.size(), 0u);
  EXPECT_EQ(getch(), 'a');
  // The script waits while the program has a key to take.
  EXPECT_EQ(pc::machine().keyboard.size(), 0u);
  // One script step gives two bytes here: an extended key reads as 0, then its scan code, 72 for
  // Up.
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 72);
  // The buffer is empty after the 72, so kbhit() itself has to draw 'b' from the script; the
  // getch() after it takes that same key.
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'b');
  EXPECT_TRUE(host.script_done());
}

TEST_F(HostBaseTest, ShotsComeAfterTheKeysBeforeThemWereTaken) {
  CountingHost host;
  host.set_key_script(script_of("<shot 0.png>x<shot 1.png><shot 2.png>y<shot 3.png>"));
  pc::machine().host = &host;
  EXPECT_EQ(getch(), 'x');
  // Taking 'x' does not move the script on: 1.png and 2.png wait until the next getch() finds no
  // key.
  EXPECT_EQ(host.shots, (std::vector<std::string>{"0.png"}));
  EXPECT_EQ(getch(), 'y');
  EXPECT_EQ(host.shots, (std::vector<std::string>{"0.png", "1.png", "2.png"}));
  // The last shot is taken when the program asks again, then the script ends.
  EXPECT_THROW(getch(), pc::ProgramExit);
  EXPECT_EQ(host.shots.size(), 4u);
}

TEST_F(HostBaseTest, AWaitDeliversNothingUntilItsPcTimeHasPassed) {
  CountingHost host;
  host.set_key_script(script_of("<wait 120>z"));
  pc::machine().host = &host;
  // A status test just looks: it does not sit out the wait.
  host.wait_for_input(0);
  EXPECT_FALSE(pc::machine().keyboard.has_byte());
  // The clock must still stand at 0 here, or the exact check of 120 ms (120,000,000 ns) below
  // would not hold.
  EXPECT_EQ(pc::machine().clock.now_ns(), 0u);
  EXPECT_EQ(getch(), 'z');
  // Headless, the wait is PC time alone: exactly its length, and no time of
  // the host's.
  EXPECT_EQ(pc::machine().clock.now_ns(), 120000000u);
  EXPECT_EQ(host.passed_ms, 0);
}

TEST_F(HostBaseTest, EveryHostButAFreeRunningHeadlessOneIsPaced) {
  struct Case {
    const char* name;
    bool headless, real_time, paced;
  };
  // The expected value is `real_time || !headless`, which is false for the first row alone.
  const Case cases[] = {
      {"headless", true, false, false},
      {"headless in real time", true, true, true},
      {"terminal", false, false, true},
      {"terminal with --real-time", false, true, true},
  };
  for (const Case& c : cases) {
    host::HostOptions options;
    options.headless = c.headless;
    options.real_time = c.real_time;
    const auto terminal = host::create_terminal_host(options);
    EXPECT_EQ(terminal->paced(), c.paced) << c.name;
    terminal->shutdown();
  }
}

TEST_F(HostBaseTest, InRealTimeAWaitTakesTheHostsTimeToo) {
  host::HostOptions options;
  options.headless = true;
  options.real_time = true;
  CountingHost host(options);
  // An assertion that stops the test, because the time checks below mean nothing on a host that is
  // not paced.
  ASSERT_TRUE(host.paced());
  host.set_key_script(script_of("<wait 120>z"));
  pc::machine().host = &host;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(getch(), 'z');
  const auto waited = std::chrono::steady_clock::now() - start;
  // The bound lies 10 ms under the script's 120 and there is no upper one, so a slow machine
  // cannot fail the test.
  EXPECT_GE(waited, std::chrono::milliseconds(110));
  EXPECT_GE(host.passed_ms, 110);
  EXPECT_GE(pc::machine().clock.now_ns(), 120000000u);
}

TEST_F(HostBaseTest, TheEndOfTheScriptEndsAProgramWithStatus2) {
  // The scripts end on nothing, a key, a wait and a shot, so the end is met after each of these.
  const char* scripts[] = {"", "a", "a<wait 1>", "a<shot s.png>"};
  for (const char* text : scripts) {
    pc::machine().reset();
    CountingHost host;
    host.set_key_script(script_of(text));
    pc::machine().host = &host;
    int status = -1;
    try {
      // The loop has no exit but an exception; -1 stays in `status` unless a ProgramExit sets it.
      for (;;) getch();
    } catch (const pc::ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 2) << text;
    // A status test past the end ends it too.
    pc::machine().keyboard.reset();
    EXPECT_THROW(kbhit(), pc::ProgramExit) << text;
  }
}

TEST_F(HostBaseTest, AHostWithAKeyboardGoesOnToItAfterTheScript) {
  CountingHost host(true);
  host.set_key_script(script_of("s"));
  pc::machine().host = &host;
  EXPECT_EQ(getch(), 's');
  EXPECT_EQ(host.real_reads, 0);
  EXPECT_EQ(getch(), 'R');
  EXPECT_EQ(host.real_reads, 1);
}

TEST_F(HostBaseTest, ADiskChangeInTheScriptIsMadeThereAndTypesNothing) {
  pc::MachineOptions options;
  options.floppy_disks[0] = {"/one", "/two"};
  options.floppy_disks[1] = {"/b"};
  pc::machine().reset(options);
  CountingHost host;
  host.set_key_script(script_of("x<disk A>y<disk B><disk A>z"));
  pc::machine().host = &host;
  const pc::Floppies& f = pc::machine().floppies;
  EXPECT_EQ(getch(), 'x');
  // The change to "/two" comes after 'x' in the script, so it is made only when the program asks
  // for the key after it.
  EXPECT_EQ(f.drive(0).host_dir, "/one");
  EXPECT_EQ(getch(), 'y');
  EXPECT_EQ(f.drive(0).host_dir, "/two");
  EXPECT_EQ(getch(), 'z');
  // A had two disks and was changed twice, B had one and was changed once: a change past the last
  // disk leaves the drive empty.
  EXPECT_FALSE(f.drive(0).has_disk);
  EXPECT_FALSE(f.drive(1).has_disk);
  EXPECT_FALSE(pc::machine().keyboard.has_byte()) << "no key of the disk changes reaches the program";
}

struct DiskKeyCase {
  const char* name;
  bool disks_a, disks_b, shift;
  int changed;  // the drive whose disk the key changes; -1 none
};

TEST_F(HostBaseTest, TheNextDiskKeyChangesTheDriveThatHasDisks) {
  // Without Shift the key falls back to B when A was given no disks; with Shift it does not fall
  // back to A.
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
    // Each drive gets a single disk, so a change shows as an empty drive.
    if (c.disks_a) options.floppy_disks[0] = {"/a"};
    if (c.disks_b) options.floppy_disks[1] = {"/b"};
    pc::machine().reset(options);
    host::HostBase::next_disk_key(c.shift);
    for (int d = 0; d < 2; ++d) {
      const bool given = d == 0 ? c.disks_a : c.disks_b;
      // With disks in both and Shift, `changed` is 1: drive 0 must keep its disk and drive 1 must
      // lose it. With -1 no drive matches, so each must be as it was given.
      EXPECT_EQ(pc::machine().floppies.drive(d).has_disk, given && d != c.changed) << "drive " << d;
    }
  }
}

TEST_F(HostBaseTest, AShotIsThePictureAsTheDisplayShowsIt) {
  host_test::ScratchDir dir;
  struct ShotCase {
    int mode;
    int width, height;
  };
  const ShotCase cases[] = {{0x12, 640, 480}, {0x03, 640, 400}};
  for (const ShotCase& c : cases) {
    pc::machine().reset();
    REGS regs{};
    // The mode fits in AL and leaves AH 0, the video BIOS function that sets the mode.
    regs.x.ax = static_cast<uint16_t>(c.mode);
    int86(0x10, &regs, &regs);
    if (c.mode == 0x12) {
      // Colour value 0 through palette register 0 to DAC 20: a known colour.
      support::point_palette_register(0, 20);
      // The expected bytes fit v * 4 + v / 16: 63 gives 252 + 3 = 255, 32 gives 128 + 2 = 130, 1
      // gives 4 + 0 = 4.
      support::set_dac(20, 63, 32, 1);
    }
    const std::string path = dir.file("shot" + std::to_string(c.mode) + ".png");
    std::string error;
    ASSERT_TRUE(host::HostBase::write_shot(path, error)) << error;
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
  // The parent directories do not exist, so the write must fail, and the message must name the
  // file.
  EXPECT_FALSE(host::HostBase::write_shot(dir.file("no/such/dir/x.png"), error));
  EXPECT_NE(error.find("x.png"), std::string::npos);
}

}  // namespace
