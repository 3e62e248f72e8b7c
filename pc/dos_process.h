// Running and ending programs, as DOS's C library does it: system(), exit
// and the Ctrl-C handler.
#pragma once

namespace pc {
// Thrown to unwind the running program back to whoever started it: the
// command interpreter, or the machine's runner, which turns it into the
// process's exit status.
struct ProgramExit {
  int status;
};
// Thrown when the host ends the PC itself (its window closed, its key
// script used up): it ends the running program and every program that
// started it, the command interpreter too.
struct MachineStop : ProgramExit {};
}  // namespace pc

// Runs `command` through the command interpreter that COMSPEC names.
// Returns the interpreter's exit status: 0 when the command did its work,
// 1 when it failed. Without COMSPEC, or with COMSPEC naming a program the
// PC does not have, nothing runs and the result is -1 with errno ENOENT; a
// command longer than DOS's command line (126 characters) gives -1 with
// errno E2BIG. A null command asks whether there is an interpreter:
// nonzero when there is.
int dos_system(const char* command);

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
