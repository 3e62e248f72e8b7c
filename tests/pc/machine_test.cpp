// The machine as a whole: reset and its options, far addresses, waiting for
// input with and without a host, program exit, and the text screen model.
#include <gtest/gtest.h>

#include <string>

#include "files_support.h"
#include "machine_test_support.h"
#include "pc/dos_files.h"
#include "pc/dos_process.h"
#include "pc/dos_stdio.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/timer_ports.h"
#include "pc/video_memory.h"

namespace {

using pc_test::call;
using pc_test::current_mode;

// Every piece of state is made dirty before the second reset, so the checks after it cannot pass
// merely because nothing had been touched.
TEST(MachineReset, StartsCleanAndDetachesEverything) {
  pc_test::RecordingObserver seen;
  pc_test::CountingHost host;
  auto& m = pc::machine();
  m.reset();
  m.observers.attach(&seen);
  m.host = &host;
  // Function 0 of interrupt 10h sets mode 12h. It is the one mode change the host should ever hear
  // of, which the count of host.modes relies on at the end.
  call(0x10, 0x12);
  video_segment()[3] = 0x55;
  m.keyboard.push_char('x');
  // 33h is the reset value 30h plus both sound bits, so reading 30h afterwards shows that the
  // speaker was switched off again.
  outp(timer::speaker_port, 0x33);
  uint16_t seg = 0, off = 0;
  int local = 0;
  far_address(&local, &seg, &off);

  pc::MachineOptions o;
  // Only drive 1 gets a disk, so the options are seen to apply drive by drive: drive 0 must come
  // out empty.
  o.floppy_disks[1] = {""};
  o.adapter = pc::Adapter::ega;
  m.reset(o);
  EXPECT_EQ(m.host, nullptr);
  EXPECT_EQ(current_mode(), 3);
  EXPECT_EQ(m.vga.planes_at(3), 0u);
  EXPECT_FALSE(m.keyboard.has_byte());
  EXPECT_EQ(inp(timer::speaker_port), 0x30);
  EXPECT_EQ(m.host_address(seg, off), nullptr) << "far addresses are forgotten";
  EXPECT_FALSE(m.floppies.drive(0).has_disk);
  EXPECT_TRUE(m.floppies.drive(1).has_disk);
  EXPECT_EQ(m.options().adapter, pc::Adapter::ega);
  // The count is taken after the reset, so events the reset itself may cause do not matter. Only
  // the mode change on the next line could raise it.
  size_t before = seen.events.size();
  call(0x10, 0x10);
  EXPECT_EQ(seen.events.size(), before) << "observers were detached";
  EXPECT_TRUE(host.modes.size() == 1) << "the host was detached";
  EXPECT_EQ(m.vga.palette(6), 0x14) << "mode 3's palette is loaded";
  EXPECT_EQ(m.vga.dac(7).r, 42);
}

// Everything DOS and the graphics library hold is the machine's: a reset
// clears it all, whichever way the program left it.
TEST(MachineReset, ClearsDosAndTheGraphicsLibrary) {
  const std::string c = files_test::make_scratch_dir(), d = files_test::make_scratch_dir();
  files_test::write_file(c + "/PAL", "old\r\n");
  mkdir((d + "/SUB").c_str(), 0755);
  pc::MachineOptions options;
  options.drives['C'] = c;
  options.drives['D'] = d;
  auto& m = pc::machine();
  m.reset(options);
  // Kept before install_dos_streams() replaces stdin, as the pointer to compare with once the
  // reset has put the host's stream back.
  FILE* host_stdin = stdin;

  gr_setvideomode(0x12);
  gr_setcolor(4);
  gr_settextcolor(9);
  gr_settextposition(7, 11);
  gr_moveto(100, 200);
  // Changing directory on D: does not select that drive, so the next line does. Both the current
  // drive and D's own directory are then away from their defaults, and they are checked separately
  // after the reset.
  ASSERT_EQ(dos_chdir("D:SUB"), 0);
  ASSERT_EQ(dos_system("D:"), 0);
  // Both streams are left open on purpose, for the reset to close. Neither pointer may be used
  // after it.
  FILE* reading = dos_fopen("C:PAL", "rt");
  FILE* writing = dos_fopen("C:PAL", "wt");
  ASSERT_NE(reading, nullptr);
  ASSERT_NE(writing, nullptr);
  // The flush pushes the four bytes out of the stream's buffer. The old contents found later
  // therefore show that an unfinished write never replaces the file, not just that the data was
  // still buffered.
  fputs("half", writing);
  fflush(writing);
  pc::install_dos_streams();

  m.reset(options);
  EXPECT_EQ(gr_getcolor(), 15);
  EXPECT_EQ(gr_gettextcolor(), 15);
  EXPECT_EQ(gr_gettextposition().row, 1);
  EXPECT_EQ(gr_gettextposition().col, 1);
  char cwd[80];
  ASSERT_NE(dos_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "C:\\");
  ASSERT_EQ(dos_system("D:"), 0);
  ASSERT_NE(dos_getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_STREQ(cwd, "D:\\") << "each drive is back at its root";
  EXPECT_EQ(stdin, host_stdin) << "the host's streams are back";
  // The open files were closed; the one being written was abandoned.
  EXPECT_EQ(files_test::read_file(c + "/PAL"), "old\r\n");
  EXPECT_EQ(files_test::entries(c), std::vector<std::string>{"PAL"});

  // Back to the default options before the directories go, so the global machine is not left with
  // drives on removed directories.
  m.reset();
  files_test::remove_tree(c);
  files_test::remove_tree(d);
}

// A machine of its own beside the global one shares nothing with it.
TEST(MachineReset, ASecondMachineIsIndependent) {
  // The changes are made in the second machine and looked for in the global one, which is where
  // gr_getcolor() reads its colour.
  auto& m = pc::machine();
  m.reset();
  pc::Machine other;
  other.graph.colour = 3;
  ASSERT_TRUE(other.dos.drives.set_current('C'));
  other.dos.drives.set_directory('C', {"ELSEWHERE"});
  other.keyboard.push_char('x');
  EXPECT_EQ(gr_getcolor(), 15);
  EXPECT_TRUE(m.dos.drives.directory('C').empty());
  EXPECT_FALSE(m.keyboard.has_byte());
  // Equal roots come from equal default options, not from sharing.
  EXPECT_EQ(other.dos.drives.root('C'), m.dos.drives.root('C'));
}

// A machine just built is the machine a reset gives: its font loaded, its
// disk changes heard, its keyboard empty, in text mode 3 on drive C.
TEST(MachineReset, ANewMachineStartsAsAResetLeavesIt) {
  // The watcher is declared before the machine, so it is destroyed after it and stays valid for as
  // long as it is attached.
  struct DiskWatcher : pc::MachineObserver {
    int changes = 0;
    void disk_changed(int, int) override { ++changes; }
  } watcher;
  pc::Machine fresh;
  EXPECT_TRUE(fresh.font.loaded()) << fresh.font_error();
  EXPECT_FALSE(fresh.keyboard.has_byte());
  EXPECT_EQ(fresh.video_bios.mode, 3);
  EXPECT_EQ(fresh.dos.drives.current(), 'C');
  fresh.observers.attach(&watcher);
  // Two disks are loaded so that next_disk() has one to move on to. Loading and changing together
  // must give a single notice.
  fresh.floppies.load(0, {"/one", "/two"});
  EXPECT_TRUE(fresh.floppies.next_disk(0));
  EXPECT_EQ(watcher.changes, 1) << "a disk change of a new machine reaches its observers";
  fresh.observers.detach(&watcher);
}

TEST(MachineReset, FontProblemIsKeptNotFatal) {
  pc::MachineOptions o;
  o.font_path = "/nonexistent/font.psf";
  pc::machine().reset(o);
  EXPECT_FALSE(pc::machine().font_error().empty());
  EXPECT_EQ(current_mode(), 3) << "the machine is usable all the same";
  // A reset without options goes back to the default font, and the error of the earlier reset must
  // not linger.
  pc::machine().reset();
  EXPECT_TRUE(pc::machine().font_error().empty()) << pc::machine().font_error();
}

// A far address is a segment and offset standing for a pointer of the program. Asking twice for
// one pointer gives the same pair, and host_address() turns the pair back, with any added offset
// carried over to the pointer.
TEST(FarAddress, NamesProgramMemoryForTheBios) {
  auto& m = pc::machine();
  m.reset();
  uint8_t a[16] = {}, b[4] = {};
  uint16_t sa = 0, oa = 0, sb = 0, ob = 0, sa2 = 0, oa2 = 0;
  far_address(a, &sa, &oa);
  far_address(b, &sb, &ob);
  far_address(a, &sa2, &oa2);
  EXPECT_NE(sa, sb);
  EXPECT_EQ(sa, sa2);
  EXPECT_EQ(oa, oa2);
  EXPECT_EQ(m.host_address(sa, oa), a);
  EXPECT_EQ(m.host_address(sa, static_cast<uint16_t>(oa + 5)), a + 5);
  EXPECT_EQ(m.host_address(sb, ob), b);
  // Segment 40h was never handed out by far_address(), so there is no program memory to name.
  EXPECT_EQ(m.host_address(0x0040, 0), nullptr);
}

TEST(WaitForInput, WithoutAHostTheProgramEnds) {
  pc::machine().reset();
  testing::internal::CaptureStderr();
  // Starts at a value no exit here gives, so a wait that simply returned would fail the status
  // check.
  int status = -1;
  try {
    pc::machine().wait_for_input(10);
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  // Fetched after the catch, because the exception would skip it inside the try block, and
  // capturing has to be ended either way.
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("key script ended"), std::string::npos) << err;
}

TEST(WaitForInput, AskesTheHost) {
  pc_test::CountingHost host;
  pc::machine().reset();
  pc::machine().host = &host;
  pc::machine().wait_for_input(4);
  pc::machine().wait_for_input(0);
  // Timeouts reach the host unchanged and in order, and a timeout of 0 is passed on too.
  EXPECT_EQ(host.waits, (std::vector<int>{4, 0}));
}

TEST(ProgramEnd, DosExitAndFunction4CThrowTheStatus) {
  pc::machine().reset();
  int status = -1;
  try {
    dos_exit(7);
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 7);
  try {
    // AH is 4Ch and AL the status, 3. If this call did not throw, status would still hold the 7
    // from dos_exit() and the check would fail.
    call(0x21, 0x4C03);
  } catch (const pc::ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 3);
}

TEST(Int86, HalvesOverlayTheWordsAndOutMayDifferFromIn) {
  pc::machine().reset();
  REGS in{}, out{};
  in.h.ah = 0x0F;
  in.x.bx = 0xFFFF;
  int ax = int86(0x10, &in, &out);
  // Function 0Fh returns the mode in AL and the number of columns in AH: 50h is 80 columns, and
  // 03h is the mode after a reset. BH, the page, becomes 0.
  EXPECT_EQ(ax, 0x5003);
  EXPECT_EQ(out.x.ax, 0x5003);
  EXPECT_EQ(out.h.bh, 0);
  EXPECT_EQ(out.h.bl, 0xFF) << "BL untouched";
  EXPECT_EQ(in.x.ax, 0x0F00) << "the input block stays as it was";
}

// Row and column count from 0 and give the cursor after the write. The lines are as dump() shows
// them, without the blanks that fill a row up to column 80.
struct TextCase {
  const char* what;
  std::string input;
  std::string first_line, second_line;
  int row, col;
};

TEST(TextScreen, ConsoleOutputMovesTheCursor) {
  // For "abc\b\bX" the cursor goes from column 3 back to 1, X replaces the b, and the cursor ends
  // at 2. In the tab stop case the cursor is already at column 8, so the tab moves on to 16 and
  // the x leaves it at 17.
  const TextCase cases[] = {
      {"plain", "abc", "abc", "", 0, 3},
      {"carriage return", "abc\rX", "Xbc", "", 0, 1},
      {"line feed starts the next line", "ab\ncd", "ab", "cd", 1, 2},
      {"CR LF", "ab\r\ncd", "ab", "cd", 1, 2},
      {"backspace moves back without erasing", "abc\b\bX", "aXc", "", 0, 2},
      {"backspace at the left edge", "\bq", "q", "", 0, 1},
      {"bell prints nothing", "a\ab", "ab", "", 0, 2},
      {"tab to the next multiple of 8", "a\tb", "a       b", "", 0, 9},
      {"tab at a tab stop", "12345678\tx", "12345678        x", "", 0, 17},
      {"wrap after column 80", std::string(80, 'w') + "z", std::string(80, 'w'), "z", 1, 1},
  };
  for (const TextCase& c : cases) {
    pc::TextScreen t;
    t.clear();
    t.write(c.input.data(), c.input.size());
    std::string dump = t.dump();
    size_t first_end = dump.find('\n');
    EXPECT_EQ(dump.substr(0, first_end), c.first_line) << c.what;
    EXPECT_EQ(dump.substr(first_end + 1, dump.find('\n', first_end + 1) - first_end - 1), c.second_line)
        << c.what;
    EXPECT_EQ(t.cursor_row(), c.row) << c.what;
    EXPECT_EQ(t.cursor_col(), c.col) << c.what;
  }
}

TEST(TextScreen, ScrollsAtTheBottom) {
  pc::TextScreen t;
  t.clear();
  for (int i = 0; i < 26; ++i) {
    std::string line = "line " + std::to_string(i) + "\n";
    t.write(line.data(), line.size());
  }
  std::string dump = t.dump();
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "line 2");
  EXPECT_EQ(t.cursor_row(), 24);
  EXPECT_EQ(t.cursor_col(), 0);
  // Each of the 25 rows ends in a newline, the blank one included.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
  EXPECT_NE(dump.find("line 25\n\n"), std::string::npos) << "the last row is blank";
  // A character in the last column of the last row scrolls too.
  t.set_cursor(24, 79);
  t.write('E');
  // The scroll comes as soon as the last column is filled, not with the next character, so E is
  // already one row up.
  EXPECT_EQ(t.char_at(23, 79), 'E');
  EXPECT_EQ(t.cursor_row(), 24);
}

}  // namespace
