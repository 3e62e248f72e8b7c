// The editing screen: colour bars, register pointer and readout.
#pragma once
#include <cstdint>

void draw_bars(void);
void draw_pointer(int16_t reg, int16_t colour);
void draw_readout(int16_t reg, int16_t variable, int16_t global);
