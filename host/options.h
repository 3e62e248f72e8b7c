// The machine options both programs take (they take no arguments of their
// own): how the PC is configured and what the host records.
#pragma once
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

// One --keys FILE or --type TEXT, in the order given.
struct KeyInput {
  bool from_file = false;  // true: `text` names a script file
  std::string text;
};

struct HostOptions {
  bool headless = false;
  // --real-time: a headless run's PC time paced to the host's clock, as the
  // window's and the terminal's always is.
  bool real_time = false;
  bool mute = false;
  std::string keys_file;             // --keys FILE (the last one given)
  std::string type_text;             // --type TEXT (the last one given)
  std::vector<KeyInput> key_inputs;  // every --keys and --type, in order
  std::string trace_path;            // --trace FILE
  std::string wav_path;              // --wav FILE
  std::string screen_path;           // --screen FILE
  std::string capture_dir;           // --capture-dir DIR ("" for the pictures folder's)
  bool capture_gif = false;          // --capture-format gif (else WebP)
  bool help = false;                 // --help: print the usage and run nothing
  bool version = false;              // --version: print the version and run nothing
  // --desktop: drive C in the user's data directory and the distribution
  // disks in drive A, unless --drive or --floppy gives those drives.
  bool desktop = false;
  pc::MachineOptions machine;
};

// Parses argv[1..]; on a bad option returns false with a message in `error`.
bool parse_options(int argc, char** argv, HostOptions& options, std::string& error);

// "usage: NAME [machine options]" and a line feed.
std::string usage_line(const char* program_name);

// The machine options, the key script names and the window's keys, one
// indented line each.
std::string machine_options_text();

// The usage line followed by the machine options.
std::string usage_text(const char* program_name);

// --help: the program's own text (what it is, its usage line, its keys or
// commands) followed by the machine options; the usage text when `about` is
// null.
std::string help_text(const char* program_name, const char* about);

}  // namespace host
