// The PC's console as DOS offers it: unechoed key input with extended keys
// and Ctrl-C, the key-waiting status, and the standard streams that read
// typed lines and write to the host and the text screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos_console.h"
#include "pc/dos_process.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/timer_ports.h"
#include "pc/vga_registers.h"
#include "tests/console/console_support.h"

using console_test::KeyRecorder;
using console_test::type;
using console_test::type_extended;

namespace {

class DosConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::machine().reset();
    pc::machine().observers.attach(&recorder_);
  }
  void TearDown() override {
    pc::restore_host_streams();
    capture_.reset();
  }
  // Catches fd 1 and installs the DOS streams.
  void install() {
    capture_ = std::make_unique<console_test::StdoutCapture>();
    pc::install_dos_streams();
  }
  std::string output() {
    pc::restore_host_streams();
    return capture_->finish();
  }
  KeyRecorder recorder_;
  std::unique_ptr<console_test::StdoutCapture> capture_;
};

TEST_F(DosConsoleTest, GetchWithoutKeysOrHostEndsTheProgram) {
  try {
    getch();
    FAIL() << "getch returned without a key";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 2);
  }
}

TEST_F(DosConsoleTest, KeysTakenAreReportedOnce) {
  type("a");
  type_extended(72);
  type("\r");
  type_extended(3);
  type_extended(134);
  std::vector<int> bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(getch());
  EXPECT_EQ(bytes, (std::vector<int>{'a', 0, 72, 13, 0, 3, 0, 134}));
  const std::vector<std::pair<int, bool>> want = {
      {'a', false}, {72, true}, {13, false}, {3, true}, {134, true}};
  EXPECT_EQ(recorder_.keys, want);
}

TEST_F(DosConsoleTest, ResetForgetsAHalfTakenExtendedKey) {
  type_extended(72);
  EXPECT_EQ(getch(), 0);
  pc::machine().reset();
  type("\x03");
  install();
  EXPECT_THROW(getch(), pc::ProgramExit);  // a real Ctrl-C, not a scan code
}

TEST_F(DosConsoleTest, CtrlCShowsItselfAndEndsTheProgram) {
  install();
  type("x\x03y");
  EXPECT_EQ(getch(), 'x');
  try {
    getch();
    FAIL() << "Ctrl-C did not end the program";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(output(), "^C\n");
  EXPECT_EQ(pc::machine().text.char_at(0, 0), '^');
  EXPECT_EQ(pc::machine().text.char_at(0, 1), 'C');
  EXPECT_EQ(pc::machine().text.cursor_row(), 1);
  EXPECT_EQ(pc::machine().text.cursor_col(), 0);
  EXPECT_EQ(pc::machine().keyboard.size(), 1u);  // 'y' stays unread
}

// A host that delivers one key after a number of waits, and records the
// time-outs it was given.
class SlowHost : public pc::HostLink {
 public:
  explicit SlowHost(int waits) : waits_(waits) {}
  void wait_for_input(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (--waits_ == 0) pc::machine().keyboard.push_char('k');
  }
  std::vector<int> timeouts;

 private:
  int waits_;
};

TEST_F(DosConsoleTest, KbhitAsksTheHostAndAnswersWhenAKeyCame) {
  SlowHost host(3);
  pc::machine().host = &host;
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(kbhit(), 0);
  EXPECT_EQ(kbhit(), 1);  // the key came during this wait
  EXPECT_EQ(kbhit(), 1);  // still waiting, no more asking
  ASSERT_EQ(host.timeouts.size(), 3u);
  for (int t : host.timeouts) EXPECT_GT(t, 0) << "a status loop must let the host sleep";
  EXPECT_EQ(getch(), 'k');
  pc::machine().host = nullptr;
}

// How long kbhit lets the host wait depends on what the program read since
// its last question: nothing that time changes, and it waits for a key; the
// clock, and it waits until the next tick, so that a caret blinking on the
// clock stays on time; the display status until the next retrace edge; a
// timer's count, which runs on all the time, a short slice.
TEST_F(DosConsoleTest, KbhitWaitsUntilWhatTheProgramReadWouldChange) {
  REGS regs{};
  auto read_clock = [&] {
    regs.h.ah = 0x2C;
    int86(0x21, &regs, &regs);
  };
  auto read_ticks = [&] {
    regs.h.ah = 0x00;
    int86(0x1A, &regs, &regs);
  };
  auto ms_until = [](uint64_t ns) {
    return static_cast<int>((ns - pc::machine().clock.now_ns() + 999999) / 1000000);
  };
  pc::Machine& m = pc::machine();
  const struct {
    const char* label;
    std::function<void()> read;
    std::function<int()> wanted;
  } cases[] = {
      {"nothing", [] {}, [] { return 1000; }},
      {"the time of day", read_clock, [&] { return ms_until(m.clock.next_tick_ns()); }},
      {"the tick count", read_ticks, [&] { return ms_until(m.clock.next_tick_ns()); }},
      {"the display status", [] { inp(vga::input_status_1_port); },
       [&] { return ms_until(m.next_retrace_edge_ns()); }},
      {"a timer's count", [] { inp(timer::channel0_port); }, [] { return 15; }},
      {"the clock and the display status",
       [&] {
         read_clock();
         inp(vga::input_status_1_port);
       },
       [&] { return std::min(ms_until(m.clock.next_tick_ns()), ms_until(m.next_retrace_edge_ns())); }},
  };
  SlowHost host(100);
  m.host = &host;
  for (const auto& c : cases) {
    kbhit();                    // what came before counts no more
    m.clock.advance_us(12345);  // somewhere inside a tick and a frame
    c.read();
    const int wanted = c.wanted();
    host.timeouts.clear();
    EXPECT_EQ(kbhit(), 0);
    ASSERT_EQ(host.timeouts.size(), 1u);
    EXPECT_EQ(host.timeouts[0], wanted) << c.label;
    EXPECT_GT(host.timeouts[0], 0) << c.label;
    EXPECT_LE(host.timeouts[0], 1000) << c.label;
  }
  m.host = nullptr;
}

TEST_F(DosConsoleTest, GetchWaitsThroughTheHostUntilAKeyComes) {
  SlowHost host(5);
  pc::machine().host = &host;
  EXPECT_EQ(getch(), 'k');
  EXPECT_EQ(host.timeouts.size(), 5u);
  pc::machine().host = nullptr;
}

TEST_F(DosConsoleTest, StdoutGoesToTheHostAndTheTextScreen) {
  install();
  std::printf("abc\n12");
  std::fputs("\tX", stdout);
  std::putchar('!');
  EXPECT_EQ(pc::machine().text.cursor_row(), 1);
  EXPECT_EQ(pc::machine().text.cursor_col(), 10);
  EXPECT_EQ(output(), "abc\n12\tX!");
  EXPECT_EQ(pc::machine().text.char_at(0, 0), 'a');
  EXPECT_EQ(pc::machine().text.char_at(1, 0), '1');
  EXPECT_EQ(pc::machine().text.char_at(1, 8), 'X');
}

TEST_F(DosConsoleTest, StdoutScrollsTheTextScreen) {
  install();
  for (int i = 0; i < 30; ++i) std::printf("line %d\n", i);
  output();
  EXPECT_EQ(pc::machine().text.cursor_row(), 24);
  EXPECT_EQ(pc::machine().text.cursor_col(), 0);
  EXPECT_EQ(pc::machine().text.char_at(23, 5), '2');
  EXPECT_EQ(pc::machine().text.char_at(23, 6), '9');
}

struct LineCase {
  const char* name;
  std::vector<int> keys;  // -N: extended key with scan code N
  std::string line;       // what the program reads
  std::string echo;       // what the host sees
};

TEST_F(DosConsoleTest, StdinDeliversEditedLinesWithEcho) {
  const LineCase cases[] = {
      {"plain", {'h', 'i', 13}, "hi\n", "hi\r\n"},
      {"empty", {13}, "\n", "\r\n"},
      {"backspace", {'a', 'b', 8, 'c', 13}, "ac\n", "ab\b \bc\r\n"},
      {"backspace on empty line", {8, 8, 'z', 13}, "z\n", "z\r\n"},
      {"extended keys ignored", {'1', -72, -83, '2', 13}, "12\n", "12\r\n"},
      {"escape starts over", {'n', 'o', 27, 'y', 13}, "y\n", "no\\\r\ny\r\n"},
      {"control character", {'a', 1, 'b', 8, 8, 13}, "a\n", "a^Ab\b \b\b \b\b \b\r\n"},
  };
  for (const LineCase& c : cases) {
    pc::machine().reset();
    install();
    for (int k : c.keys) {
      if (k < 0)
        type_extended(static_cast<uint8_t>(-k));
      else
        pc::machine().keyboard.push_char(static_cast<uint8_t>(k));
    }
    char buffer[200] = {};
    ASSERT_NE(std::fgets(buffer, sizeof buffer, stdin), nullptr) << c.name;
    EXPECT_EQ(std::string(buffer), c.line) << c.name;
    EXPECT_EQ(output(), c.echo) << c.name;
  }
}

TEST_F(DosConsoleTest, StdinEchoMovesTheTextCursor) {
  install();
  std::printf("Drive? ");
  type("a\r");
  char buffer[16];
  ASSERT_NE(std::fgets(buffer, sizeof buffer, stdin), nullptr);
  EXPECT_EQ(pc::machine().text.char_at(0, 7), 'a');
  EXPECT_EQ(pc::machine().text.cursor_row(), 1);
  EXPECT_EQ(pc::machine().text.cursor_col(), 0);
}

TEST_F(DosConsoleTest, StdinLineHoldsAtMost127Characters) {
  install();
  type(std::string(130, 'q') + "\r");
  char buffer[300] = {};
  ASSERT_NE(std::fgets(buffer, sizeof buffer, stdin), nullptr);
  EXPECT_EQ(std::string(buffer), std::string(127, 'q') + "\n");
  const std::string echo = output();
  EXPECT_EQ(echo, std::string(127, 'q') + "\a\a\a\r\n");
}

TEST_F(DosConsoleTest, StdinReportsKeysAndCtrlCEndsTheProgram) {
  install();
  type("4\x03");
  EXPECT_THROW(std::getchar(), pc::ProgramExit);
  const std::vector<std::pair<int, bool>> want = {{'4', false}, {3, false}};
  EXPECT_EQ(recorder_.keys, want);
  EXPECT_EQ(output(), "4^C\n");
}

TEST_F(DosConsoleTest, CtrlZEndsTheInput) {
  install();
  type("ab\x1a\r");
  char buffer[16] = {};
  ASSERT_NE(std::fgets(buffer, sizeof buffer, stdin), nullptr);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(std::getchar(), EOF);  // and no wait for more keys
}

TEST_F(DosConsoleTest, InstallTwiceAndRestore) {
  FILE* host_out = stdout;
  FILE* host_in = stdin;
  install();
  FILE* dos_out = stdout;
  EXPECT_NE(dos_out, host_out);
  pc::install_dos_streams();
  EXPECT_EQ(stdout, dos_out);
  output();
  EXPECT_EQ(stdout, host_out);
  EXPECT_EQ(stdin, host_in);
  pc::restore_host_streams();  // once more does nothing
  EXPECT_EQ(stdout, host_out);
}

}  // namespace
