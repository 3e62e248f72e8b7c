// The installer's in-place line editor: edits the text in the line buffer
// on the current screen line, moving the cursor through the video BIOS.
#pragma once
#include <cstdint>

// Shows the line buffer's text at the cursor and edits it: Backspace takes
// the last character back, Enter ends, extended keys are ignored, and a
// control character or a 65th character sounds the refusal beep. The text
// ends at its first blank. Returns its length; writes no line feed.
int16_t edit_line(void);

// The cursor of display page 0 through the video BIOS.
void read_cursor(int16_t* row, int16_t* column);
void set_cursor(int16_t row, int16_t column);
