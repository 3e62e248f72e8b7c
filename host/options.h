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
  bool help = false;                 // --help: print the usage and run nothing
  pc::MachineOptions machine;
};

// Parses argv[1..]; on a bad option returns false with a message in `error`.
bool parse_options(int argc, char** argv, HostOptions& options, std::string& error);

// The usage text, for --help and after a bad option.
std::string usage_text(const char* program_name);

}  // namespace host
