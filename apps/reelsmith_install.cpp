// INSTALL, the installer: runs it on the emulated PC.
#include "host/runner.h"
#include "install/installer.h"

int main(int argc, char** argv) { return host::run_program(argc, argv, install_main); }
