/* The emulated VGA that the colour routine of libhlsdac programs. A DOS
   program sets the video mode and reads colour registers back through the
   video BIOS; a program linking libhlsdac does the same through these.
   Linkable from C and C++. */
#ifndef HLSDAC_VGA_H
#define HLSDAC_VGA_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets video mode `mode` (0 to 255; 18 is the one hlsdac works in) through
   the video BIOS and returns the mode in effect afterwards. */
int16_t hlsdac_set_video_mode(int16_t mode);

/* The 6-bit red, green and blue of colour register `reg` (0 to 255). */
void hlsdac_read_colour_register(int16_t reg, int16_t* red, int16_t* green, int16_t* blue);

#ifdef __cplusplus
}
#endif
#endif
