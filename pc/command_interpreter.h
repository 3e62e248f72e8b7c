// The PC's own command interpreter, the program COMSPEC names: system()
// hands it one command line, as a DOS C library runs "COMMAND /C line", and
// at the prompt it reads line after line from the keyboard. It has DOS's
// internal commands with their texts, redirection of a command's console
// output and input, wildcards, batch files, and it runs the programs on
// the PC's disks. Nothing ever reaches a shell of the host.
#pragma once
#include <string>

namespace pc {

// The one command interpreter the PC has, and where COMSPEC finds it.
bool comspec_names_interpreter(const char* comspec);

// Runs one command line in the built-in interpreter (what dos_system does
// once COMSPEC is found): redirections, then the command; returns its exit
// status. Every run is reported to the observers as a command.
int run_command_line(const std::string& line);

// The interpreter as a program: the prompt ("C:\>"), a line typed at the
// keyboard, its command run, again, until EXIT. Ctrl-C at the prompt or in
// a command gives a new prompt. Returns 0.
int command_prompt(void);

}  // namespace pc
