// The DOS console calls of the C library: unechoed key input (function 08h)
// with DOS's Ctrl-C check, and the key-waiting status.
#include "pc/dos_console.h"

#include <cstdio>

#include "pc/dos_process.h"
#include "pc/machine.h"

namespace {

// The longest a wait for a key lasts before the program gets control back:
// the host presents the picture and answers the window while it waits, so
// nothing needs a shorter slice.
constexpr int longest_wait_ms = 1000;
// kbhit gives the host time to deliver a key before answering no: until
// anything the program read since its last question would read otherwise
// (pc::Machine::reads_change_at), so that a caret blinking on the clock
// stays on time; until a key comes (or longest_wait_ms) when it read
// nothing of the sort; and this long when what it read changes all the
// time (a timer's count).
constexpr int status_wait_ms = 15;

int status_wait(pc::Machine& m) {
  const uint64_t now = m.clock.now_ns(), change = m.take_next_change();
  if (change == pc::Machine::no_change) return longest_wait_ms;
  if (change <= now) return status_wait_ms;
  const uint64_t ms = (change - now + 999999) / 1000000;
  return static_cast<int>(ms < longest_wait_ms ? ms : longest_wait_ms);
}

constexpr uint8_t ctrl_c = 3;
// The exit status of a program that Ctrl-C ended.
constexpr int ctrl_c_status = 1;

void report_key(int code, bool extended) {
  pc::machine().observers.each([&](pc::MachineObserver& o) { o.key_taken(code, extended); });
}

}  // namespace

int getch(void) {
  pc::Machine& m = pc::machine();
  while (!m.keyboard.has_byte()) m.wait_for_input(longest_wait_ms);
  pc::Keyboard& keyboard = m.keyboard;
  const uint8_t byte = keyboard.take();
  if (keyboard.scan_code_next) {
    // The second byte of an extended key, reported with its 0.
    keyboard.scan_code_next = false;
    return byte;
  }
  if (byte == 0) {
    keyboard.scan_code_next = true;
    report_key(keyboard.has_byte() ? keyboard.peek() : 0, true);
    return 0;
  }
  report_key(byte, false);
  if (byte == ctrl_c) {
    // DOS ends the program, showing the key as it does.
    std::fputs("^C\n", stdout);
    pc::run_break_handler();
    dos_exit(ctrl_c_status);
  }
  return byte;
}

int kbhit(void) {
  pc::Machine& m = pc::machine();
  if (m.keyboard.has_byte()) return 1;
  m.wait_for_input(status_wait(m));
  return m.keyboard.has_byte() ? 1 : 0;
}
