// Ending the running program, as DOS's exit does.
#pragma once

namespace pc {
// Thrown to unwind the running program back to the machine's runner, which
// turns it into the process's exit status.
struct ProgramExit {
  int status;
};
}  // namespace pc

// Ends the program with `status`: the runner restores the host's screen and
// terminal and writes every recorded output.
[[noreturn]] void dos_exit(int status);

// The program's own Ctrl-C handler, as a DOS program hooks interrupt 23h:
// when a key read finds Ctrl-C, DOS shows "^C", runs the handler once and
// then ends the program with status 1. Null removes it; so does a reset of
// the machine.
void dos_set_break_handler(void (*handler)(void));

namespace pc {
// Ctrl-C was read: runs the program's handler, if it set one, and removes it.
void run_break_handler();
}  // namespace pc
