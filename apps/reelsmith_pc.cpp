// The Reelsmith PC: the PC started at the prompt of its command
// interpreter, carrying the editor and the installer, which the stub
// programs TINTA.EXE and INSTALL.EXE on the distribution disks stand for.
#include "editor/editor.h"
#include "host/runner.h"
#include "install/installer.h"
#include "pc/builtin_programs.h"
#include "pc/command_interpreter.h"

int main(int argc, char** argv) {
  pc::add_builtin_program("TINTA", tinta_main);
  pc::add_builtin_program("INSTALL", install_main);
  return host::run_program(argc, argv, pc::command_prompt);
}
