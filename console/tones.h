// The machine-speed calibration, the five numbered tones, the interval
// timer on the DOS clock and the millisecond pause.
#pragma once
#include <cstdint>

extern float speed_factor;

int32_t calibrate_speed(void);
int16_t play_tone(int16_t tone);
// The tones the programs play: a single beep with prompts and questions, a
// double beep with every refused key and every error message.
constexpr int16_t tone_prompt = 1;
constexpr int16_t tone_refusal = 2;
// The other three, which neither program plays: a rising chirp played
// twice, two notes upwards, the same two downwards.
constexpr int16_t tone_chirp = 3;
constexpr int16_t tone_rising = 4;
constexpr int16_t tone_falling = 5;
double exp_series(float x);
int16_t interval_timer(int16_t mode, int32_t period_ms);
int16_t delay_ms(int32_t ms);

// What play_tone calls for each sound and each pause: the speaker routine
// and the busy-wait of `passes` passes. Tests point them at recorders that
// pass the call on.
extern int16_t (*tone_sound)(uint16_t divisor, uint32_t count);
extern void (*tone_pause)(uint32_t passes);
// The empty counting loop of the pauses: counts from 0 up to `passes` (the
// PC's counting loop, pc/counting_loop.h).
void busy_wait(uint32_t passes);
