// Running a DOS program on the PC: the machine options, the host (window,
// terminal or headless), the recorded outputs and the exit status.
#pragma once

namespace host {

// For the programs' mains: parses the machine options, resets the PC with
// them, runs `program` on the chosen host and returns the exit status (2
// for a bad option or font before the program starts).
int run_program(int argc, char** argv, int (*program)(void));

// The same, with the program's own text for --help: a line saying what it
// is, its usage line and its keys, shown before the machine options.
int run_program(int argc, char** argv, int (*program)(void), const char* about);

}  // namespace host
