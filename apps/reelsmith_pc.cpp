// The Reelsmith PC: the PC started at the prompt of its command
// interpreter, carrying the editor and the installer, which the stub
// programs TINTA.EXE and INSTALL.EXE on the distribution disks stand for.
#include "editor/editor.h"
#include "host/runner.h"
#include "install/installer.h"
#include "pc/builtin_programs.h"
#include "pc/command_interpreter.h"

namespace {

const char about[] =
    "The Reelsmith PC: the emulated PC at its DOS prompt, C:\\>.\n"
    "usage: reelsmith-pc [machine options]\n"
    "At the prompt: DOS's commands (DIR, CD, MD, RD, COPY, DEL, REN, TYPE, CLS, VER,\n"
    "VOL, ECHO, SET, PATH), batch files, and the programs on the disks: A: then\n"
    "INSTALL installs the product from the distribution disks, TINTA in the\n"
    "installed directory starts the palette editor. EXIT ends the PC.\n";

}  // namespace

int main(int argc, char** argv) {
  pc::add_builtin_program("TINTA", tinta_main);
  pc::add_builtin_program("INSTALL", install_main);
  // EXIT ends the PC: the window goes at once.
  return host::run_program(argc, argv, pc::command_prompt, about, host::LastScreen::close);
}
