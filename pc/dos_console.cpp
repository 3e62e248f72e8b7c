// The DOS console calls of the C library: unechoed key input (function 08h)
// with DOS's Ctrl-C check, and the key-waiting status.
#include "pc/dos_console.h"

#include <cstdio>

#include "pc/dos_process.h"
#include "pc/machine.h"

namespace {

// getch waits in slices this long so the host can present the picture.
constexpr int key_wait_ms = 50;
// kbhit gives the host this long to deliver a key before answering no:
// well within one 55 ms clock tick, so a caret blinking every 250 ms stays
// on time, and long enough that a program polling for keys leaves the
// processor idle (about 0.3 % of a core here; 4 ms cost over 1 %).
constexpr int status_wait_ms = 15;

constexpr uint8_t ctrl_c = 3;
// The exit status of a program that Ctrl-C ended.
constexpr int ctrl_c_status = 1;

void report_key(int code, bool extended) {
  pc::machine().observers.each([&](pc::MachineObserver& o) { o.key_taken(code, extended); });
}

}  // namespace

int getch(void) {
  pc::Machine& m = pc::machine();
  while (!m.keyboard.has_byte()) m.wait_for_input(key_wait_ms);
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
  m.wait_for_input(status_wait_ms);
  return m.keyboard.has_byte() ? 1 : 0;
}
