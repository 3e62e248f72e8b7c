// Thin machine services over the video BIOS, DOS, the timer and the speaker.
#pragma once
#include <cstdint>

int16_t get_video_mode(void);
void set_video_mode(int16_t mode);
// Sounds 1,193,182 / divisor Hz for `count` busy-wait passes; a count of 0
// gives 65536 passes. The count is 32 bits wide so that the long tones of a
// fast machine sound in full.
int16_t speaker_tone(uint16_t divisor, uint32_t count);
void load_dac_block(const uint8_t* block);
void get_time_of_day(int16_t* hours, int16_t* minutes, int16_t* seconds, int16_t* hundredths);
