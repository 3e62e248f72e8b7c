// The tick-based time of day that DOS and the BIOS report, read from PC
// time, and the BIOS time service (interrupt 1Ah).
#include "pc/clock.h"

#include <chrono>
#include <ctime>

#include "pc/machine.h"
#include "pc/timer_ports.h"

namespace pc {

namespace {

constexpr uint64_t clocks_per_day = uint64_t{timer::ticks_per_day} * timer::clocks_per_tick;
constexpr uint64_t ns_per_second = 1000000000;

// Nanoseconds to timer input clocks, rounded down, without overflow for any
// realistic run time.
uint64_t ns_to_clocks(uint64_t ns) {
  return (ns / ns_per_second) * timer::input_hz + (ns % ns_per_second) * timer::input_hz / ns_per_second;
}

// Timer input clocks to the first nanosecond at which ns_to_clocks reaches
// them.
uint64_t clocks_to_ns(uint64_t clocks) {
  const uint64_t whole = clocks / timer::input_hz, rest = clocks % timer::input_hz;
  return whole * ns_per_second + (rest * ns_per_second + timer::input_hz - 1) / timer::input_hz;
}

uint64_t host_us_of_day() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  if (us < 0) us += 1000000;
  uint64_t seconds = uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 +
                     uint64_t(local.tm_sec > 59 ? 59 : local.tm_sec);
  return seconds * 1000000 + uint64_t(us);
}

}  // namespace

void Clock::reset(std::optional<uint32_t> start_ms_of_day) {
  const uint64_t start_us_of_day =
      start_ms_of_day ? uint64_t{*start_ms_of_day % 86400000u} * 1000 : host_us_of_day();
  // The BIOS day ends after 1800B0h ticks, about 0.15 s before the clock's
  // midnight: a start time in that last stretch begins in the day's last
  // tick (23:59:59.79) rather than after midnight.
  start_clocks_ = ns_to_clocks(start_us_of_day * 1000);
  const uint64_t last_tick = uint64_t{timer::ticks_per_day - 1} * timer::clocks_per_tick;
  if (start_clocks_ > last_tick) start_clocks_ = last_tick;
  now_ns_ = 0;
  last_day_read_ = start_clocks_ / clocks_per_day;
}

uint64_t Clock::input_clocks() const { return start_clocks_ + ns_to_clocks(now_ns_); }

uint64_t Clock::next_tick_ns() const {
  const uint64_t next = (input_clocks() / timer::clocks_per_tick + 1) * timer::clocks_per_tick;
  return clocks_to_ns(next - start_clocks_);
}

uint32_t Clock::ticks_since_midnight() const {
  return static_cast<uint32_t>((input_clocks() % clocks_per_day) / timer::clocks_per_tick);
}

uint16_t Clock::channel0_count() const {
  return static_cast<uint16_t>(timer::clocks_per_tick - 1 - input_clocks() % timer::clocks_per_tick);
}

bool Clock::take_midnight_flag() {
  uint64_t day = input_clocks() / clocks_per_day;
  bool passed = day != last_day_read_;
  last_day_read_ = day;
  return passed;
}

TimeOfDay Clock::time_of_day() const {
  // Whole ticks back to hundredths of a second, rounded down, as DOS does.
  uint64_t hundredths = uint64_t{ticks_since_midnight()} * timer::clocks_per_tick * 100 / timer::input_hz;
  TimeOfDay t;
  t.hours = static_cast<uint8_t>(hundredths / 360000);
  t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
  t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
  t.hundredths = static_cast<uint8_t>(hundredths % 100);
  return t;
}

// BIOS time service: AH=00h reads the tick count (CX high word, DX low word)
// and whether midnight passed since the last read (AL).
void Machine::timer_bios_call(REGS& regs) {
  if (regs.h.ah != 0x00) return;
  reads_change_at(clock.next_tick_ns());
  uint32_t ticks = clock.ticks_since_midnight();
  regs.h.al = clock.take_midnight_flag() ? 1 : 0;
  regs.x.cx = static_cast<uint16_t>(ticks >> 16);
  regs.x.dx = static_cast<uint16_t>(ticks & 0xFFFF);
}

}  // namespace pc
