// Where the programs find the files they ship with: share/reelsmith (the
// sample library, the sample animation) and lib/reelsmith (the
// distribution disks, which hold programs of this machine) above the
// program's own directory, wherever the programs were installed, or the
// same directories in the build tree beside the programs.
#pragma once
#include <string>

namespace host {

// The installed directory `relative` (as "share/reelsmith") of the running
// program, without a trailing slash; empty when there is none.
std::string installed_directory(const std::string& relative);

// The same for a program in `program_dir`: `program_dir`/../`relative` when
// it is a directory, else `program_dir`/`relative` when that is one, else
// empty.
std::string installed_directory_of(const std::string& program_dir, const std::string& relative);

// The shared data (share/reelsmith) and the distribution disks
// (lib/reelsmith/dist) of the running program.
std::string data_directory();
std::string disks_directory();

}  // namespace host
