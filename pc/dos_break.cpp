// The program's Ctrl-C handler, kept with the machine's DOS.
#include "pc/dos_process.h"
#include "pc/machine.h"

void dos_set_break_handler(void (*handler)(void)) { pc::machine().dos.break_handler = handler; }

namespace pc {
void run_break_handler() {
  void (*handler)(void) = machine().dos.break_handler;
  machine().dos.break_handler = nullptr;
  if (handler) handler();
}
}  // namespace pc
