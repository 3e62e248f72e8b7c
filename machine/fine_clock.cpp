// The fine clock built from BIOS interrupt 1Ah (ticks since midnight) and
// the latched countdown of timer channel 0.
#include "machine/fine_clock.h"

#include <cstdint>

#include "pc/dos_regs.h"
#include "pc/ports.h"
#include "pc/timer_ports.h"

namespace {

uint32_t bios_ticks() {
  REGS regs{};
  regs.h.ah = 0x00;
  int86(0x1A, &regs, &regs);
  return (static_cast<uint32_t>(regs.x.cx) << 16) | regs.x.dx;
}

// Channel 0 counts down from 65535 to 0 once per tick; the latch command
// holds its count so that the two byte reads belong together.
uint16_t channel0_count() {
  outp(timer::control_port, timer::latch_channel0);
  const unsigned low = static_cast<unsigned>(inp(timer::channel0_port)) & 0xFF;
  const unsigned high = static_cast<unsigned>(inp(timer::channel0_port)) & 0xFF;
  return static_cast<uint16_t>(low | (high << 8));
}

}  // namespace

uint64_t fine_clock_count(void) {
  // A tick can end between reading the count and the tick count; read the
  // ticks on both sides and take the count again until both agree.
  uint32_t ticks = bios_ticks();
  uint16_t count = channel0_count();
  for (int attempt = 0; attempt < 4; ++attempt) {
    const uint32_t again = bios_ticks();
    if (again == ticks) break;
    ticks = again;
    count = channel0_count();
  }
  const uint64_t into_tick = timer::clocks_per_tick - 1 - count;
  return (static_cast<uint64_t>(ticks) * timer::clocks_per_tick + into_tick) % fine_clock_day_count;
}

double fine_clock_ms(void) { return static_cast<double>(fine_clock_count()) / fine_clock_counts_per_ms; }
