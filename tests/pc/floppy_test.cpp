// Floppy disk stacks: which disk is in the drive after each disk change,
// what the disk BIOS then answers, and the change reported to observers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos_regs.h"
#include "pc/machine.h"

namespace {

// Records the disk changes reported.
class DiskWatcher : public pc::MachineObserver {
 public:
  std::vector<std::pair<int, int>> changes;  // drive, disk
  void disk_changed(int drive, int disk) override { changes.emplace_back(drive, disk); }
};

// The disk BIOS verify of sector 0 on `drive`: 80h when the drive is empty.
int verify_status(int drive) {
  REGS r{};
  r.h.ah = 0x04;
  r.h.al = 1;
  r.h.dl = static_cast<uint8_t>(drive);
  int86(0x13, &r, &r);
  return r.h.ah;
}

struct StackCase {
  const char* name;
  std::vector<std::string> stack;
  // After the start and after each change: the disk number in the drive.
  std::vector<int> numbers;
};

class FloppyStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(FloppyStack, EachChangePutsTheNextDiskInAndTheLastLeavesItEmpty) {
  const StackCase& c = GetParam();
  pc::MachineOptions options;
  options.floppy_disks[0] = c.stack;
  pc::Machine& m = pc::machine();
  m.reset(options);
  DiskWatcher watcher;
  m.observers.attach(&watcher);

  pc::FloppyDrive& a = m.floppies.drive(0);
  uint32_t changes = a.changes;
  std::vector<std::pair<int, int>> reported;
  for (size_t step = 0; step < c.numbers.size(); ++step) {
    SCOPED_TRACE(step);
    if (step > 0) {
      EXPECT_EQ(m.floppies.next_disk(0), !c.stack.empty());
      if (!c.stack.empty()) {
        EXPECT_NE(a.changes, changes) << "a change is counted";
        reported.emplace_back(0, c.numbers[step]);
      }
      changes = a.changes;
    }
    const int n = c.numbers[step];
    EXPECT_EQ(a.disk_number, n);
    EXPECT_EQ(a.has_disk, n > 0);
    EXPECT_EQ(a.host_dir, n > 0 ? c.stack[n - 1] : "");
    EXPECT_EQ(verify_status(0), n > 0 ? 0x04 : 0x80);
  }
  EXPECT_EQ(watcher.changes, reported);
  // Drive B was never touched.
  EXPECT_FALSE(m.floppies.drive(1).has_disk);
  m.observers.detach(&watcher);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, FloppyStack,
    ::testing::Values(StackCase{"no_disks", {}, {0, 0, 0}},
                      StackCase{"one_empty_formatted_disk", {""}, {1, 0, 1}},
                      StackCase{"one_disk", {"/d1"}, {1, 0, 1, 0}},
                      StackCase{"two_disks", {"/d1", "/d2"}, {1, 2, 0, 1, 2}},
                      StackCase{"three_disks_one_twice", {"/d1", "/d2", "/d1"}, {1, 2, 3, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Floppies, AResetPutsTheFirstDiskBackAndReportsNothing) {
  pc::MachineOptions options;
  options.floppy_disks[1] = {"/b1", "/b2"};
  pc::Machine& m = pc::machine();
  m.reset(options);
  EXPECT_TRUE(m.floppies.next_disk(1));
  EXPECT_EQ(m.floppies.drive(1).host_dir, "/b2");
  m.reset(options);
  EXPECT_EQ(m.floppies.drive(1).disk_number, 1);
  EXPECT_EQ(m.floppies.drive(1).host_dir, "/b1");
  // A reset detaches every observer; what it does to the drives, loading
  // their stacks, is no disk change to report to one attached now.
  DiskWatcher watcher;
  m.observers.attach(&watcher);
  m.floppies.load(1, options.floppy_disks[1]);
  EXPECT_EQ(m.floppies.drive(1).host_dir, "/b1");
  EXPECT_TRUE(watcher.changes.empty());
  EXPECT_TRUE(m.floppies.next_disk(1));
  EXPECT_EQ(watcher.changes, (std::vector<std::pair<int, int>>{{1, 2}})) << "the watcher does hear a change";
  m.observers.detach(&watcher);
  m.reset();
}

}  // namespace
