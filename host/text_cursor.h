// The hardware cursor of the text modes as the window shows it: the cell's
// lines its shape covers, blinking at the BIOS cursor position. Screen shots
// and dumps leave it out; they show the characters only.
#pragma once
#include <cstdint>

#include "pc/machine.h"
#include "pc/screen_render.h"

namespace host {

struct CursorLines {
  bool visible = false;
  int first = 0, last = 0;  // lines of the 16-line cell, from 0 at the top
  bool operator==(const CursorLines&) const = default;
};

// The lines of a 16-line cell that the cursor shape (CH start, CL end, as
// video BIOS function 01h takes them) covers. Bit 5 of the start hides the
// cursor, as does a start below the end. A shape of an 8-line cell (the
// default 0607h and every shape ending above line 8) is stretched to the
// 16-line cell, so the default cursor is the underline of lines 13 and 14.
CursorLines cursor_lines(uint16_t shape);

// One blink period of the cursor, on for its first half and off for the
// second: 16 frames of the text modes' 70 Hz.
constexpr int cursor_blink_period_ms = 16 * 1000 / 70;

// Whether the blinking cursor is showing `ms` milliseconds into the run.
constexpr bool cursor_blink_on(uint64_t ms) {
  return ms % cursor_blink_period_ms < cursor_blink_period_ms / 2;
}

// Draws the cursor into `picture` (the text screen rendered) at the BIOS
// cursor position, in the colour of the characters.
void draw_text_cursor(const pc::Machine& machine, pc::Picture& picture);

}  // namespace host
