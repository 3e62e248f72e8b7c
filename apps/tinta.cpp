// TINTA, the palette editor: runs the editor on the emulated PC.
#include "editor/editor.h"
#include "host/runner.h"

namespace {

// Hands tinta_main, the command line and the usage text to host::run_program, whose result becomes
// the exit status. The keys are handled in the editor and only described here, so a key changed
// there needs its line in this text changed as well.
const char about[] =
    "TINTA, the Reelsmith palette editor for the 16-colour VGA, on an emulated PC.\n"
    "usage: tinta [machine options]\n"
    "Keys (letters in either case):\n"
    "  Up, Down     raise or lower the marked value by the step (0.0 to 1.0)\n"
    "  Left, Right  select register 1 to 14\n"
    "  H, L, S      mark hue, lightness or saturation\n"
    "  G            Global on/off: Up and Down act on registers 1 to 14 together\n"
    "  M            the step: 0.1 or 0.001\n"
    "  R, W         read or write a palette library file (the name is asked for)\n"
    "  X            back to the default palette\n"
    "  Q            quit at once (nothing is saved)\n"
    "Files are on drive C: the current directory unless --drive C=DIR or --desktop\n"
    "names another. The sample library is BESTHUES.\n";

}  // namespace

// No fifth argument is given, so run_program's default for the last screen applies.
int main(int argc, char** argv) { return host::run_program(argc, argv, tinta_main, about); }
