// The words of a front end's title about the floppy drives: the disk put
// in for a few seconds after a change, the key that changes disks while a
// drive has a stack of them.
#include "host/front_end_title.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

TEST(FrontEndTitle, NamesTheDiskInTheDriveAndItsPlaceInTheStack) {
  pc::MachineOptions options;
  options.floppy_disks[0] = {"/somewhere/DISK1", "/somewhere/DISK2.IMG/"};
  pc::machine().reset(options);
  pc::Floppies& floppies = pc::machine().floppies;
  EXPECT_EQ(host::disk_in_drive(floppies, 0), "A: DISK1, 1 of 2");
  EXPECT_EQ(host::disk_in_drive(floppies, 1), "B: empty");
  EXPECT_EQ(host::next_disk_hint(floppies), "Ctrl+F4: next disk");
  floppies.next_disk(0);
  EXPECT_EQ(host::disk_in_drive(floppies, 0), "A: DISK2.IMG, 2 of 2");
  floppies.next_disk(0);
  EXPECT_EQ(host::disk_in_drive(floppies, 0), "A: empty");

  options.floppy_disks[1] = {""};
  pc::machine().reset(options);
  EXPECT_EQ(host::disk_in_drive(pc::machine().floppies, 1), "B: a formatted disk, 1 of 1");
  EXPECT_EQ(host::next_disk_hint(pc::machine().floppies), "Ctrl+F4: next disk, Ctrl+Shift+F4: B");
  pc::machine().reset();
  EXPECT_EQ(host::next_disk_hint(pc::machine().floppies), "");
}

TEST(FrontEndTitle, AChangedDiskIsNamedForAFewSecondsThenTheKeyAgain) {
  pc::MachineOptions options;
  options.floppy_disks[0] = {"/d/DISK1", "/d/DISK2"};
  pc::machine().reset(options);
  host::DiskTitle title;
  pc::machine().observers.attach(&title);
  const auto now = host::DiskTitle::Clock::now();
  EXPECT_EQ(title.words(now), "Ctrl+F4: next disk");
  pc::machine().floppies.next_disk(0);
  EXPECT_EQ(title.words(host::DiskTitle::Clock::now()), "A: DISK2, 2 of 2");
  EXPECT_EQ(title.words(title.note_until()), "Ctrl+F4: next disk");
  pc::machine().floppies.next_disk(0);
  EXPECT_EQ(title.words(host::DiskTitle::Clock::now()), "A: empty");
  pc::machine().reset();
}

}  // namespace
