// The emulated processor: cycles turned into PC time at the processor's
// speed, the host's turn after every slice, and the counting loop.
#include "pc/cpu.h"

#include <algorithm>
#include <cmath>

#include "pc/counting_loop.h"
#include "pc/dos_process.h"
#include "pc/machine.h"

namespace pc {

void Cpu::reset(Machine* machine, double speed) {
  machine_ = machine;
  speed_ = std::clamp(speed, cpu::min_speed, cpu::max_speed);
  hz_ = speed_ * cpu::reference_hz;
  ns_per_cycle_ = 1e9 / hz_;
  slice_ns_ = static_cast<uint64_t>(1e9 / cpu::slices_per_second);
  // Slices of counting a little longer than a slice of time, so that the
  // host has its turn after every one.
  const double passes = std::ceil(hz_ / cpu::slices_per_second / cpu::pass_cycles);
  slice_passes_ = passes < 1.0 ? 1u : static_cast<uint32_t>(passes);
  cycles_ = 0;
  charged_ns_ = 0;
  since_turn_ns_ = 0;
}

void Cpu::charge(uint64_t cycles) {
  cycles_ += cycles;
  // From the whole count each time, so that no rounding accumulates and the
  // time does not depend on how the cycles were split up.
  const uint64_t ns = static_cast<uint64_t>(static_cast<double>(cycles_) * ns_per_cycle_);
  const uint64_t step = ns - charged_ns_;
  charged_ns_ = ns;
  if (machine_) machine_->clock.advance_ns(step);
  host_turn_if_due(step);
}

void Cpu::stall_ns(uint64_t ns) {
  if (machine_) machine_->clock.advance_ns(ns);
  host_turn_if_due(ns);
}

void Cpu::host_turn_if_due(uint64_t ns) {
  since_turn_ns_ += ns;
  if (since_turn_ns_ < slice_ns_) return;
  since_turn_ns_ %= slice_ns_;
  if (machine_ && machine_->host) {
    try {
      machine_->host->idle();
    } catch (const ProgramExit& e) {
      throw MachineStop{{e.status}};
    }
  }
}

void Cpu::counting_loop(uint32_t passes) {
  volatile uint32_t counter = 0;
  while (counter < passes) {
    // A slice at a time, so that PC time and the host keep pace with the
    // loop while it runs.
    const uint32_t from = counter;
    const uint32_t to = passes - from > slice_passes_ ? from + slice_passes_ : passes;
    while (counter < to) counter = counter + 1;
    charge(uint64_t{to - from} * cpu::pass_cycles);
  }
}

}  // namespace pc

// The program's loop (pc/counting_loop.h) on the machine's processor.
void counting_loop(uint32_t passes) { pc::machine().cpu.counting_loop(passes); }
