// The programs this PC carries built in, which the stub programs on its
// disks stand for: the program that hosts the PC names them (the editor,
// the installer) before it starts, and the command interpreter runs the
// one a stub names when the user runs that stub.
#pragma once
#include <string>

namespace pc {

using ProgramMain = int (*)(void);

// Makes `main` the program that stubs named `name` stand for.
void add_builtin_program(const std::string& name, ProgramMain main);
// The program for stubs named `name`; null when there is none.
ProgramMain builtin_program(const std::string& name);

}  // namespace pc
