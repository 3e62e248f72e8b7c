// DOS as the PC runs it: the drives with their current directories, the
// files the program has open, its memory and its standard streams. The machine owns
// one; the DOS C library's functions reach it through pc::machine().
#pragma once
#include <map>
#include <string>
#include <vector>

#include "pc/command_state.h"
#include "pc/dos_drives.h"
#include "pc/dos_env.h"
#include "pc/dos_memory.h"
#include "pc/dos_open_files.h"
#include "pc/dos_stdio.h"

namespace pc {

struct Dos {
  // A freshly started DOS on `mounts` (see DosDrives::reset); whatever a
  // program left open is closed first and the host's standard streams are
  // put back.
  void reset(const std::map<char, std::string>& mounts);
  // What DOS does when a program ends, however it ends: its open files are
  // closed (writes not completed are abandoned, their targets untouched)
  // and its memory is freed.
  void end_program();

  DosDrives drives;
  DosOpenFiles files;
  DosMemory memory;
  DosStandardStreams stdio;
  DosEnvironment environment;
  // The program's Ctrl-C handler (dos_set_break_handler); null: none.
  void (*break_handler)(void) = nullptr;
  // The command interpreter's state between commands.
  CommandState command;

  // A program that the command interpreter starts: what it opens and
  // allocates, and the Ctrl-C handler it sets, are its own, and its end
  // gives them back, leaving the interpreter's as they were.
  void start_child();
  void end_child();

 private:
  std::vector<void (*)(void)> parent_break_handlers_;
};

}  // namespace pc
