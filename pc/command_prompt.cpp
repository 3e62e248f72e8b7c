// The interpreter as a program: the prompt, a typed line, its command, and
// again until EXIT.
#include <cstdio>

#include "pc/command_interpreter.h"
#include "pc/commands.h"
#include "pc/dos_process.h"
#include "pc/dos_stdio.h"
#include "pc/machine.h"

namespace pc {

int command_prompt(void) {
  CommandState& s = machine().dos.command;
  for (;;) {
    // ECHO OFF typed at the prompt hides the prompt too.
    if (s.echo) std::fputs(prompt_text().c_str(), stdout);
    std::string line;
    try {
      line = read_console_line();
    } catch (const MachineStop&) {
      throw;
    } catch (const ProgramExit&) {
      // Ctrl-C: the line is dropped, and a new prompt comes.
      if (s.echo) std::fputs("\n", stdout);
      continue;
    }
    line = line.substr(0, line.find('\x1A'));
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    machine().observers.each([&](MachineObserver& m) { m.command_run(line); });
    s.batch_starts = 0;
    s.chain = false;
    s.screen_cleared = false;
    try {
      run_line(line);
    } catch (const MachineStop&) {
      throw;
    } catch (const ProgramExit&) {
      // Ctrl-C in a command ends the command.
    }
    s.batches.clear();
    if (s.exit_requested) return 0;
    if (s.echo && !s.screen_cleared) std::fputs("\n", stdout);
  }
}

}  // namespace pc
