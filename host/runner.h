// Running a DOS program on the PC: the machine options, the host (window,
// terminal or headless), the recorded outputs and the exit status.
#pragma once

namespace host {

// What the window does when the program has ended with words on its text
// screen: keeps showing them until a key (the programs whose last words a
// user must read), or closes at once (the prompt, whose user typed EXIT).
enum class LastScreen { keep, close };

// For the programs' mains: parses the machine options, resets the PC with
// them, runs `program` on the chosen host and returns the exit status (2
// for a bad option or font before the program starts).
int run_program(int argc, char** argv, int (*program)(void));

// The same, with the program's own text for --help: a line saying what it
// is, its usage line and its keys, shown before the machine options.
int run_program(int argc, char** argv, int (*program)(void), const char* about);

// The same, with what the window does at the end (the others keep the
// last words).
int run_program(int argc, char** argv, int (*program)(void), const char* about, LastScreen last_screen);

}  // namespace host
