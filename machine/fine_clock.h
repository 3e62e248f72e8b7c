// The PC's fine clock as a DOS program reads it: the BIOS timer tick count
// refined by the countdown of the timer chip's channel 0.
#pragma once

// The length of the fine clock's day in milliseconds; at midnight the clock
// starts again from 0.
constexpr double fine_clock_day_ms = 86400000.0;

// Milliseconds since midnight, to within one timer input clock (about
// 0.84 microseconds).
double fine_clock_ms(void);
