// The machine options both programs take (they take no arguments of their
// own): how the PC is configured and what the host records.
#pragma once
#include <string>

#include "pc/machine.h"

namespace host {

struct HostOptions {
  bool headless = false;
  bool mute = false;
  std::string keys_file;    // --keys FILE
  std::string type_text;    // --type TEXT
  std::string trace_path;   // --trace FILE
  std::string wav_path;     // --wav FILE
  std::string screen_path;  // --screen FILE
  pc::MachineOptions machine;
};

// Parses argv[1..]; on a bad option returns false with a message in `error`.
bool parse_options(int argc, char** argv, HostOptions& options, std::string& error);

}  // namespace host
