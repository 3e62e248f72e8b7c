// The PC's fine clock as a DOS program reads it: the BIOS timer tick count
// refined by the countdown of the timer chip's channel 0.
#pragma once

// The length of the fine clock's day in milliseconds: the BIOS counts
// 1800B0h ticks of 65536 timer clocks (1,193,182 Hz) a day, then starts
// again from 0.
constexpr double fine_clock_day_ms = 1573040.0 * 65536.0 / 1193.182;

// Milliseconds since midnight, to within one timer input clock (about
// 0.84 microseconds).
double fine_clock_ms(void);
