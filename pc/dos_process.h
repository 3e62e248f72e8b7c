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
