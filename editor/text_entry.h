// The one-line text entry field with its blinking caret.
#pragma once
#include <cstdint>

// Returns 0 on Esc, else the length of the text left in line_buffer.
int16_t enter_text(void);
