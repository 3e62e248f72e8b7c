// The floppy drives A and B as the disk BIOS sees them: a drive holds a disk
// or is empty. The installer's drives later also carry the host directory
// that stands for the disk's files.
#pragma once
#include <array>
#include <string>

namespace pc {

struct FloppyDrive {
  bool has_disk = false;
  std::string host_dir;  // the files on the disk, when it stands for one
};

class Floppies {
 public:
  void reset() { drives_ = {}; }
  FloppyDrive& drive(int number) { return drives_[number & 1]; }
  const FloppyDrive& drive(int number) const { return drives_[number & 1]; }

 private:
  std::array<FloppyDrive, 2> drives_{};
};

}  // namespace pc
