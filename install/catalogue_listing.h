// The catalogue as a list, for the tools that make the distribution disks:
// every file and created directory, disk by disk in walking order, with its
// path below the disk's root (and below the target path).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CatalogueEntry {
  int16_t disk;      // 0 for disk 1
  std::string path;  // "LINKABLE\C\SMALL\HLSDAC.OBJ"; a directory ends in a backslash
  bool directory;
};

// Frames are numbered as a complete installation numbers them.
std::vector<CatalogueEntry> catalogue_entries(void);
