// The disk BIOS verify function as the floppy probe uses it: a drive with a
// disk answers with an error that is not a time-out, an empty one times out.
#include <gtest/gtest.h>

#include "machine_test_support.h"
#include "pc/machine.h"
#include "tests/support/case_names.h"

namespace {

struct DiskCase {
  const char* what;
  bool disk_a, disk_b;
  uint8_t function, drive;
  uint8_t want_ah;
};

class DiskBios : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskBios, VerifyAnswersFromTheDrive) {
  const DiskCase& c = GetParam();
  pc::MachineOptions o;
  // An empty formatted disk where the case wants one.
  if (c.disk_a) o.floppy_disks[0] = {""};
  if (c.disk_b) o.floppy_disks[1] = {""};
  pc::machine().reset(o);
  REGS r{};
  r.h.ah = c.function;
  r.h.al = 1;
  r.h.dl = c.drive;
  r.x.cflag = 0;
  int86(0x13, &r, &r);
  EXPECT_EQ(r.h.ah, c.want_ah) << c.what;
  EXPECT_NE(r.x.cflag, 0) << c.what << ": every one of these is an error";
  if (c.want_ah == 0x80) {
    EXPECT_GE(pc::machine().clock.now_us(), 1000u) << "the time-out takes a moment";
    EXPECT_LT(pc::machine().clock.now_us(), 100000u) << "but not seconds";
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, DiskBios,
                         ::testing::Values(DiskCase{"A with a disk", true, false, 0x04, 0, 0x04},
                                           DiskCase{"A empty", false, true, 0x04, 0, 0x80},
                                           DiskCase{"B with a disk", false, true, 0x04, 1, 0x04},
                                           DiskCase{"B empty", true, false, 0x04, 1, 0x80},
                                           DiskCase{"hard disk", true, true, 0x04, 0x80, 0x01},
                                           DiskCase{"third floppy", true, true, 0x04, 2, 0x01},
                                           DiskCase{"read sectors", true, true, 0x02, 0, 0x01}),
                         [](const ::testing::TestParamInfo<DiskCase>& info) {
                           return support::case_name(info.param.what);
                         });

// The time-out is PC time passing, wherever the clock stands when the
// probe starts (here after a second of other work).
TEST(DiskBiosTimeOut, EmptyDriveTimeOutPassesFromAnyStart) {
  pc::machine().reset();
  pc::machine().clock.advance_us(1000000);
  const uint64_t before = pc::machine().clock.now_us();
  REGS r{};
  r.h.ah = 0x04;
  r.h.dl = 0;
  int86(0x13, &r, &r);
  EXPECT_EQ(r.h.ah, 0x80);
  EXPECT_GE(pc::machine().clock.now_us() - before, 1000u);
}

}  // namespace
