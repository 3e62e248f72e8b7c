// Running one of the host's programs (the disk image tools) as the PC's
// disks need them: by name along the host's PATH with an argument vector,
// never through a shell, with no input, its output collected, and ended
// when it takes too long.
#pragma once
#include <string>
#include <vector>

namespace pc {

struct HostProgramResult {
  bool ran = false;    // false: it could not be started
  int status = -1;     // its exit status; -1 when a signal (or the time limit) ended it
  std::string output;  // what it wrote to its standard output and error
};

// Runs `args` (args[0] is the program) with `environment` added to the
// host's (NAME=value entries), at most `limit_s` seconds. Whatever the
// arguments hold is passed as it is: no shell sees them.
HostProgramResult run_host_program(const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment, int limit_s);

}  // namespace pc
