// The machine-speed calibration, the five numbered tones, the interval
// timer on the DOS clock and the millisecond pause.
#pragma once
#include <cstdint>

extern float speed_factor;

int32_t calibrate_speed(void);
int16_t play_tone(int16_t tone);
double exp_series(float x);
int16_t interval_timer(int16_t mode, int32_t period_ms);
int16_t delay_ms(int32_t ms);
