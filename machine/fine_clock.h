// The PC's fine clock as a DOS program reads it: the BIOS timer tick count
// refined by the countdown of the timer chip's channel 0.
#pragma once
#include <cstdint>

#include "pc/timer_ports.h"

// The length of the fine clock's day: the BIOS counts 1800B0h ticks of
// 65536 timer clocks (1,193,182 Hz) a day, then starts again from 0.
constexpr uint64_t fine_clock_day_count = uint64_t{timer::ticks_per_day} * timer::clocks_per_tick;
constexpr double fine_clock_counts_per_ms = timer::input_hz / 1000.0;
constexpr double fine_clock_day_ms = static_cast<double>(fine_clock_day_count) / fine_clock_counts_per_ms;

// Timer input clocks since midnight, 0 to fine_clock_day_count - 1: exact,
// so that the difference of two readings does not depend on the time of day.
uint64_t fine_clock_count(void);
// The same in milliseconds since midnight, to within one timer input clock
// (about 0.84 microseconds).
double fine_clock_ms(void);
