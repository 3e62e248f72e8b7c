// The floppy drives A and B: each holds a disk or is empty, and may be given
// a stack of disks that the user puts in one after another (next_disk). A
// disk stands for a host directory holding its files; an empty name is a
// formatted disk with no files on it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/observer.h"

namespace pc {

struct FloppyDrive {
  // The disk now in the drive.
  bool has_disk = false;
  std::string host_dir;  // its files; empty: an empty formatted disk
  // The disks given for this drive, in the order they go in.
  std::vector<std::string> stack;
  // Which disk of the stack is in the drive, counted from 1; 0: none.
  int disk_number = 0;
  // Counts every disk taken out or put in, so DOS can tell that what it
  // knew of the drive (its current directory) belongs to another disk.
  uint32_t changes = 0;
};

class Floppies {
 public:
  // Both drives empty, no stacks; disk changes are reported to `observers`.
  void reset(Observers* observers = nullptr) {
    drives_ = {};
    observers_ = observers;
  }
  FloppyDrive& drive(int number) { return drives_[number & 1]; }
  const FloppyDrive& drive(int number) const { return drives_[number & 1]; }

  // Gives drive `number` its stack of disks, the first in the drive (none:
  // the drive stays empty). Not reported: this is how the PC starts.
  void load(int number, std::vector<std::string> stack) {
    FloppyDrive& d = drive(number);
    d.stack = std::move(stack);
    put_in(d, d.stack.empty() ? 0 : 1);
  }

  // The user's "next disk": the disk in the drive comes out and the next
  // one of the stack goes in; after the last the drive is left empty, and
  // from the empty drive the first disk goes in again. A drive without a
  // stack has nothing to change: false, nothing happens.
  bool next_disk(int number) {
    FloppyDrive& d = drive(number);
    if (d.stack.empty()) return false;
    const int count = static_cast<int>(d.stack.size());
    put_in(d, d.disk_number >= count ? 0 : d.disk_number + 1);
    if (observers_) observers_->each([&](MachineObserver& o) { o.disk_changed(number & 1, d.disk_number); });
    return true;
  }

 private:
  static void put_in(FloppyDrive& d, int disk_number) {
    d.disk_number = disk_number;
    d.has_disk = disk_number > 0;
    d.host_dir = d.has_disk ? d.stack[disk_number - 1] : std::string();
    ++d.changes;
  }

  std::array<FloppyDrive, 2> drives_{};
  Observers* observers_ = nullptr;
};

}  // namespace pc
