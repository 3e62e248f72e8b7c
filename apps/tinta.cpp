// TINTA, the palette editor: runs the editor on the emulated PC.
#include "editor/editor.h"
#include "host/runner.h"

int main(int argc, char** argv) { return host::run_program(argc, argv, tinta_main); }
