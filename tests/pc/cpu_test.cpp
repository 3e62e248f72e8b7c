// The emulated processor: what its counting loop, ports and interrupts cost
// in PC time at its speed, independent of how the work is split up, the
// host's turn after every slice, and polling loops that see time pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pc/counting_loop.h"
#include "pc/cpu.h"
#include "pc/dos_regs.h"
#include "pc/machine.h"
#include "pc/ports.h"
#include "pc/timer_ports.h"
#include "pc/vga_registers.h"

namespace {

void reset_at(double speed) {
  pc::MachineOptions options;
  options.cpu_speed = speed;
  pc::machine().reset(options);
}

struct LoopCase {
  const char* name;
  double speed;
  uint32_t passes;
};

class CountingLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(CountingLoop, EveryPassCostsItsCyclesAtTheSpeed) {
  const LoopCase& c = GetParam();
  reset_at(c.speed);
  pc::Cpu& cpu = pc::machine().cpu;
  counting_loop(c.passes);
  EXPECT_EQ(cpu.cycles(), uint64_t{c.passes} * pc::cpu::pass_cycles);
  const double want_ns = c.passes * pc::cpu::pass_cycles * 1e9 / (c.speed * pc::cpu::reference_hz);
  EXPECT_NEAR(double(pc::machine().clock.now_ns()), want_ns, 1.0);
  EXPECT_NEAR(cpu.pass_ns() * c.passes, want_ns, 1e-6 * want_ns + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Loops, CountingLoop,
                         ::testing::Values(LoopCase{"no_pass", 6.0, 0}, LoopCase{"one_pass", 6.0, 1},
                                           LoopCase{"a_slice_and_one", 6.0, 1325},
                                           LoopCase{"speaker_longest", 6.0, 65536},
                                           LoopCase{"tone_one_at_six", 6.0, 300000},
                                           LoopCase{"reference_calibration", 1.0, 327675},
                                           LoopCase{"slowest_speed", pc::cpu::min_speed, 1000},
                                           LoopCase{"fastest_speed", pc::cpu::max_speed, 10000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cpu, TheReferenceMachineTakes1485MsForTheCalibrationLoop) {
  reset_at(1.0);
  for (int outer = 0; outer < 5; ++outer) counting_loop(65535);
  EXPECT_NEAR(pc::machine().clock.now_ns() / 1e6, 1485.0, 1e-6);
  reset_at(pc::cpu::default_speed);
  for (int outer = 0; outer < 5; ++outer) counting_loop(65535);
  EXPECT_NEAR(pc::machine().clock.now_ns() / 1e6, 1485.0 / pc::cpu::default_speed, 1e-6);
}

TEST(Cpu, TimeDoesNotDependOnHowTheWorkIsSplit) {
  reset_at(6.0);
  counting_loop(977000);
  const uint64_t whole = pc::machine().clock.now_ns();
  reset_at(6.0);
  for (int i = 0; i < 1000; ++i) counting_loop(977);
  EXPECT_EQ(pc::machine().clock.now_ns(), whole);
  reset_at(6.0);
  for (int i = 0; i < 977000; ++i) pc::machine().cpu.charge(pc::cpu::pass_cycles);
  EXPECT_EQ(pc::machine().clock.now_ns(), whole);
}

TEST(Cpu, PortsAndInterruptsCostTheirCycles) {
  reset_at(6.0);
  pc::Cpu& cpu = pc::machine().cpu;
  inp(vga::input_status_1_port);
  EXPECT_EQ(cpu.cycles(), pc::cpu::port_cycles);
  outp(timer::speaker_port, 0x30);
  EXPECT_EQ(cpu.cycles(), 2u * pc::cpu::port_cycles);
  REGS regs{};
  regs.h.ah = 0x2C;
  int86(0x21, &regs, &regs);
  EXPECT_EQ(cpu.cycles(), 2u * pc::cpu::port_cycles + pc::cpu::interrupt_cycles);
  // The devices themselves are reached for free: the cost is the program's.
  pc::machine().port_in(vga::input_status_1_port);
  EXPECT_EQ(cpu.cycles(), 2u * pc::cpu::port_cycles + pc::cpu::interrupt_cycles);
}

TEST(Cpu, SpeedsOutsideTheRangeAreHeldAtItsEnds) {
  pc::Cpu cpu;
  cpu.reset(nullptr, 0.0);
  EXPECT_EQ(cpu.speed(), pc::cpu::min_speed);
  cpu.reset(nullptr, 1e9);
  EXPECT_EQ(cpu.speed(), pc::cpu::max_speed);
  cpu.counting_loop(1000);  // no machine: the loop still runs
  EXPECT_EQ(cpu.cycles(), 1000u * pc::cpu::pass_cycles);
}

// Counts the processor's calls for the host's turn.
class TurnCounter : public pc::HostLink {
 public:
  void wait_for_input(int) override {}
  void idle() override { ++turns; }
  int turns = 0;
};

TEST(Cpu, TheHostHasItsTurnAfterEverySliceOfPcTime) {
  reset_at(6.0);
  TurnCounter host;
  pc::machine().host = &host;
  // A second of counting, of port polling, and of a drive's stalls: a turn
  // for each millisecond of PC time.
  const double second_of_passes = 1e9 / pc::machine().cpu.pass_ns();
  counting_loop(static_cast<uint32_t>(second_of_passes));
  EXPECT_NEAR(host.turns, 1000, 2);
  host.turns = 0;
  const uint64_t start = pc::machine().clock.now_ns();
  while (pc::machine().clock.now_ns() - start < 1000000000) inp(vga::input_status_1_port);
  EXPECT_NEAR(host.turns, 1000, 2);
  host.turns = 0;
  for (int i = 0; i < 1000; ++i) pc::machine().cpu.stall_ns(1000000);
  EXPECT_EQ(host.turns, 1000);
  pc::machine().host = nullptr;
}

TEST(Cpu, APollingLoopSeesTimePass) {
  // Waiting for the vertical retrace by reading the status port, as a frame
  // decoder does: each read costs time, so the retrace comes within a frame.
  reset_at(6.0);
  REGS regs{};
  regs.h.al = 0x12;
  int86(0x10, &regs, &regs);
  const uint64_t start = pc::machine().clock.now_ns();
  long reads = 0;
  while (!(inp(vga::input_status_1_port) & vga::status_vertical_retrace) && reads < 10000000) ++reads;
  EXPECT_TRUE(pc::machine().in_vertical_retrace());
  EXPECT_LE(pc::machine().clock.now_ns() - start, uint64_t{1000000000 / 60} + 1000);
}

}  // namespace
