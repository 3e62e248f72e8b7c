// What DOS sees of a directory on a drive: its files and subdirectories
// that have 8.3 names, in name order, with their sizes and times. Host
// entries that DOS cannot have (longer names, names of DOS's devices such
// as CON or PRN.TXT, named pipes, devices, links that lead out of the drive
// or nowhere) are not among them.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "pc/dos_names.h"

namespace pc {

struct DosEntry {
  std::string name;       // the DOS name, upper case
  std::string host_name;  // the name as the host spells it
  DosNameFields fields{};
  bool is_directory = false;
  uint64_t size = 0;
  time_t modified = 0;
};

// The entries of the host directory `host_dir`, which lies on the drive
// whose canonical root is `root`. Two host names that differ only in case
// are one DOS name: the first in the host's sorted order stands for both.
std::vector<DosEntry> dos_directory_entries(const std::string& root, const std::string& host_dir);

}  // namespace pc
