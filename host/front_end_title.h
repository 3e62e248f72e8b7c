// What a front end's title says: the program's name, and after it, of the
// floppy drives: for a few seconds after a disk change, the disk now in the
// drive ("A: DISK2, 2 of 2", "A: empty"); otherwise, while a drive has a
// stack of disks, the key that changes them ("Ctrl+F4: next disk"). The
// window and the terminal show it.
#pragma once
#include <chrono>
#include <string>

#include "pc/floppy.h"
#include "pc/observer.h"

namespace host {

// The program's name as it was started, in capitals as DOS shows names.
std::string program_title();

// "A: DISK2, 2 of 2" for the disk in drive `drive` (0 A, 1 B), named by
// its directory's or image's last name; "A: empty".
std::string disk_in_drive(const pc::Floppies& floppies, int drive);
// "Ctrl+F4: next disk" while drive A (or B alone) has a stack of disks,
// with "Ctrl+Shift+F4: B" when both have; empty when neither has.
std::string next_disk_hint(const pc::Floppies& floppies);

class DiskTitle : public pc::MachineObserver {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the disk now in the drive is named after a change.
  static constexpr std::chrono::seconds note_time{3};

  void disk_changed(int drive, int disk) override;
  // The words for the title at `now`; empty when there are none.
  std::string words(Clock::time_point now) const;
  // Until when the words name a changed disk; a time in the past when
  // they do not.
  Clock::time_point note_until() const { return note_until_; }

 private:
  std::string note_;
  Clock::time_point note_until_{};
};

}  // namespace host
