/* The two video BIOS operations the colour routine reaches the hardware
   through. */
#ifndef COLOUR_PALETTE_ACCESS_H
#define COLOUR_PALETTE_ACCESS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The current video mode minus 18: 0 exactly in the 640x480 16-colour mode. */
int16_t check_graphics_mode(void);
/* Points palette register `reg` at DAC register `reg` and sets its colour. */
void set_dac_register(int16_t reg, int16_t red, int16_t green, int16_t blue);

#ifdef __cplusplus
}
#endif
#endif
