// The emulated processor: a speed of its own and the cycles that the
// program's work costs on it. PC time moves on by those cycles at that
// speed, however long the host takes for them, so a loop of n passes lasts
// the same on every host, in every build, run after run.
#pragma once
#include <cstdint>

namespace pc {

class Machine;

namespace cpu {

// What the program's instructions cost, in processor cycles.
// One pass of an empty counting loop: load, increment and store the
// counter, compare, branch.
constexpr uint32_t pass_cycles = 22;
// An IN or OUT instruction on a port.
constexpr uint32_t port_cycles = 20;
// A software interrupt into the BIOS or DOS and back.
constexpr uint32_t interrupt_cycles = 100;

// The reference machine, speed 1.0: the one on which the speed calibration
// (5 x 65535 passes) takes 1485 ms, so that it finds the factor 1.0. Its
// clock is about 4.85 MHz.
constexpr double calibration_passes = 5.0 * 65535.0;
constexpr double calibration_reference_ms = 1485.0;
constexpr double reference_hz = pass_cycles * calibration_passes * 1000.0 / calibration_reference_ms;

// The speed a machine gets unless told otherwise: a fast machine of the
// early nineties, six times the reference, on which the banner stays about
// half a second (two calibration loops, 2 x 1485 / 6 ms).
constexpr double default_speed = 6.0;
// The speeds a machine can be given.
constexpr double min_speed = 0.1;
constexpr double max_speed = 1000.0;

// How much processor time runs between two turns of the host: 1 ms.
constexpr double slices_per_second = 1000.0;

}  // namespace cpu

class Cpu {
 public:
  // A processor of `speed` times the reference, on `machine`'s clock and
  // host, with no cycles run yet.
  void reset(Machine* machine, double speed = cpu::default_speed);

  double speed() const { return speed_; }
  double hz() const { return hz_; }
  // The PC time one pass of a counting loop takes, in nanoseconds.
  double pass_ns() const { return cpu::pass_cycles * ns_per_cycle_; }
  // Cycles run since the reset.
  uint64_t cycles() const { return cycles_; }

  // The processor ran `cycles` cycles: PC time moves on by their length,
  // exact over the whole run (no rounding adds up), and after every slice
  // of processor time the host has its turn (HostLink::idle).
  void charge(uint64_t cycles);
  // The processor waits `ns` for a device (a drive's time-out): PC time
  // moves on by it, and the host has its turn when a slice is full.
  void stall_ns(uint64_t ns);

  // The empty counting loop: a counter set to 0 and increased by 1 until it
  // reaches `passes`, stored on every pass so that every pass really runs,
  // each pass costing cpu::pass_cycles.
  void counting_loop(uint32_t passes);

 private:
  void host_turn_if_due(uint64_t ns);

  Machine* machine_ = nullptr;
  double speed_ = cpu::default_speed;
  double hz_ = cpu::default_speed * cpu::reference_hz;
  double ns_per_cycle_ = 1e9 / hz_;
  uint32_t slice_passes_ = 1;
  uint64_t slice_ns_ = 1000000;
  uint64_t cycles_ = 0;
  uint64_t charged_ns_ = 0;  // PC time the cycles so far came to
  uint64_t since_turn_ns_ = 0;
};

}  // namespace pc
