// The floppy drive probe: a time-out is "not ready", any other answer is
// ready, and drives other than A and B are never probed.
#include "machine/floppy_probe.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "pc/machine.h"
#include "tests/support/case_names.h"

namespace {

struct ProbeCase {
  char letter;
  bool disk_a, disk_b;
  int16_t expected;
  bool probes;  // whether the disk BIOS is asked at all
};

class FloppyProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(FloppyProbe, AnswersFromTheDiskBios) {
  const ProbeCase& c = GetParam();
  pc::MachineOptions options;
  // An empty formatted disk where the case wants one.
  if (c.disk_a) options.floppy_disks[0] = {""};
  if (c.disk_b) options.floppy_disks[1] = {""};
  pc::machine().reset(options);
  // An empty drive's time-out moves PC time on; a drive that is not probed
  // leaves it standing.
  const uint64_t before_us = pc::machine().clock.now_us();

  EXPECT_EQ(drive_not_ready(c.letter), c.expected) << "letter " << c.letter;
  if (!c.probes) {
    EXPECT_EQ(pc::machine().clock.now_us(), before_us) << "letter " << c.letter;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FloppyProbe,
                         ::testing::Values(
                             // A diskette answers, though the verify of sector 0 reports an error.
                             ProbeCase{'a', true, false, 0, true}, ProbeCase{'A', true, false, 0, true},
                             ProbeCase{'b', false, true, 0, true},
                             // An empty drive times out.
                             ProbeCase{'B', true, false, -1, true}, ProbeCase{'b', true, false, -1, true},
                             ProbeCase{'A', false, true, -1, true},
                             // Other drives are not floppies: 0 at once, with or without disks.
                             ProbeCase{'c', false, false, 0, false}, ProbeCase{'C', false, false, 0, false},
                             ProbeCase{'D', false, false, 0, false}, ProbeCase{'z', false, false, 0, false},
                             ProbeCase{'1', false, false, 0, false}, ProbeCase{'@', false, false, 0, false},
                             ProbeCase{'\0', false, false, 0, false}),
                         // "a_disk_in_A", "code_40h_no_disk": the letter asked for and the drives
                         // that hold a disk.
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                           const ProbeCase& c = info.param;
                           const unsigned char letter = static_cast<unsigned char>(c.letter);
                           std::string name = std::isalnum(letter) ? std::string(1, c.letter)
                                                                   : "code_" + support::hex(letter);
                           if (!c.disk_a && !c.disk_b) return name + "_no_disk";
                           return name + "_disk_in_" + (c.disk_a ? "A" : "") + (c.disk_b ? "B" : "");
                         });

TEST(FloppyProbeTimeOut, EmptyDriveTakesTheBiosTimeOut) {
  // The positive control for the "not probed" check above.
  pc::machine().reset();
  const uint64_t before_us = pc::machine().clock.now_us();
  EXPECT_EQ(drive_not_ready('b'), -1);
  EXPECT_GT(pc::machine().clock.now_us(), before_us);
}

}  // namespace
