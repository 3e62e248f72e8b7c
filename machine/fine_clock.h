// The PC's fine clock as a DOS program reads it: the BIOS timer tick count
// refined by the countdown of the timer chip's channel 0.
#pragma once

#include "pc/timer_ports.h"

// The length of the fine clock's day in milliseconds: the BIOS counts
// its ticks of a day, then starts again from 0.
constexpr double fine_clock_day_ms =
    double{timer::ticks_per_day} * double{timer::clocks_per_tick} / (timer::input_hz / 1000.0);

// Milliseconds since midnight, to within one timer input clock (about
// 0.84 microseconds).
double fine_clock_ms(void);
