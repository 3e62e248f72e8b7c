// The PC's own command interpreter, the program COMSPEC names: system()
// hands it one command line, as a DOS C library runs "COMMAND /C line".
// It knows the drive change ("D:") and COPY, with > and >> redirecting a
// command's console output into a file; anything else is a bad command.
// Nothing ever reaches a shell of the host.
#pragma once
#include <string>

// Runs `command` through the command interpreter that COMSPEC names.
// Returns the interpreter's exit status: 0 when the command did its work,
// 1 when it failed. Without COMSPEC, or with COMSPEC naming a program the
// PC does not have, nothing runs and the result is -1 with errno ENOENT. A
// null command asks whether there is an interpreter: nonzero when there is.
int dos_system(const char* command);

namespace pc {

// The one command interpreter the PC has, and where COMSPEC finds it.
bool comspec_names_interpreter(const char* comspec);

// Runs one command line in the built-in interpreter (what dos_system does
// once COMSPEC is found): redirections, then the command; returns its exit
// status. Every run is reported to the observers as a command.
int run_command_line(const std::string& line);

}  // namespace pc
