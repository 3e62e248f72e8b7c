// INSTALL, the installer: runs it on the emulated PC.
#include "host/runner.h"
#include "install/installer.h"

namespace {

// Passes control straight from main to host::run_program, with the command line, the installer's
// entry point install_main and the usage text, and returns its result as the exit status. The text
// is plain data that nothing ties to the installer, so a changed question, default or status there
// has to be changed here by hand.
const char about[] =
    "INSTALL, the Reelsmith installer, copying its distribution disks to a hard disk.\n"
    "usage: reelsmith-install [machine options]\n"
    "It asks for:\n"
    "  the installation   1 complete, 2 partial (no sample frames), 3 abort; Enter\n"
    "  the floppy drive   A is written in: Enter takes it (Backspace, B, Enter: B)\n"
    "  the directory      C:\\RV is written in: Enter takes it, or edit it first;\n"
    "                     Y or N (no Enter) when its last directory must be made\n"
    "  each disk in turn  put it in the drive, then any key\n"
    "Give it the disks and a hard disk, for instance:\n"
    "  reelsmith-install --drive A=DISK1,DISK2 --drive C=DIR\n"
    "DISK1 is in drive A at the start; Ctrl+F4 puts DISK2 in when disk 2 is asked\n"
    "for. The status is 0 after \"INSTALL complete\" and after the abort, 1 after\n"
    "\"INSTALL terminates with errors\".\n";

}  // namespace

int main(int argc, char** argv) { return host::run_program(argc, argv, install_main, about); }
