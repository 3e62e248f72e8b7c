/* The HLS palette routine: turns hue, lightness and saturation into VGA
   colour-register values and programs one register or an evenly hue-spread
   run of registers. Linkable from C and C++. */
#ifndef COLOUR_HLSDAC_H
#define COLOUR_HLSDAC_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Returns 0 on success, else the code of the first failed test (1 to 9). */
int16_t hlsdac(float lightness, float hue_first, float hue_last, float saturation, int16_t count,
               int16_t first_register, int16_t register_step);

#ifdef __cplusplus
}
#endif
#endif
