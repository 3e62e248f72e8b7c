// --desktop: the drives of a program started from a desktop menu, which
// leaves it in whatever directory the launcher had. Drive C is the user's
// own data directory for the programs; drive A holds the distribution disks
// the programs ship with.
#pragma once
#include <string>

#include "pc/machine.h"

namespace host {

// $XDG_DATA_HOME/reelsmith, or ~/.local/share/reelsmith when XDG_DATA_HOME
// is unset, empty or not an absolute path; false with a message when
// neither it nor HOME gives one.
bool user_data_directory(std::string& dir, std::string& error);

// Makes the user's data directory when missing and copies the sample
// library BESTHUES from `data_dir` into it when it holds no BESTHUES (a
// file, a directory or a link there is the user's and stays as it is).
// False with a message when the directory cannot be made; a copy that
// fails is reported in `note` and the directory is still used.
bool prepare_user_drive(const std::string& dir, const std::string& data_dir, std::string& note,
                        std::string& error);

// Gives `machine` drive C in the user's data directory, with the sample
// library of `data_dir`, and floppy drive A the disks DISK1, DISK2, ... of
// `disks_dir` (DISK1 in the drive, the others waiting), each unless the
// command line gave that drive already.
bool apply_desktop_drives(pc::MachineOptions& machine, const std::string& data_dir,
                          const std::string& disks_dir, std::string& note, std::string& error);

}  // namespace host
