// The graphics library of the VGA 640x480 sixteen-colour mode (and the text
// modes it can switch to). It draws into video memory through the VGA's
// registers, so what it draws is on the emulated screen as on the hardware.
// Coordinates are pixels from (0, 0) at the top left; rectangles and lines
// include both end points; colours are colour values 0 to 15; text positions
// are rows and columns counted from 1 on 8x16 cells.
#pragma once
#include <cstdint>

enum { GR_BORDER = 2, GR_FILL = 3 };
struct TextPosition {
  short row, col;
};

// Sets a video mode through the BIOS and resets the drawing state (colour
// 15, text colour 15, pen at (0, 0), text position 1, 1). Returns the
// number of text rows of the mode, 0 when the mode could not be set.
short gr_setvideomode(short mode);
short gr_setcolor(short colour);  // returns the previous colour
short gr_getcolor(void);
short gr_settextcolor(short colour);  // returns the previous colour
short gr_gettextcolor(void);
void gr_moveto(short x, short y);
void gr_lineto(short x, short y);  // the pen ends at (x, y)
void gr_rectangle(short control, short x1, short y1, short x2, short y2);
TextPosition gr_settextposition(short row, short col);  // returns the previous one
TextPosition gr_gettextposition(void);
// Writes text at the text position in the text colour on colour 0, whole
// cells, and advances the position.
void gr_outtext(const char* text);
// The bytes needed to save the image of the rectangle.
long gr_imagesize(short x1, short y1, short x2, short y2);
void gr_getimage(short x1, short y1, short x2, short y2, void* image);
// Puts a saved image back with its top-left corner at (x, y), replacing
// what is there.
void gr_putimage(short x, short y, const void* image);
